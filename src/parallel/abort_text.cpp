/*
 * Both forms build the message with one format string, in which the slash starts the second line
 * and i4 fixes the rank's width.
 */
#include "parallel/abort_text.hpp"

#include "base/format.hpp"

namespace orv {

std::string gabort_text(const std::string& callersub, const std::string& errmsg, int rank) {
  return fformat("(a,a,a,i4,a/a,a)", "ERROR in ", callersub, ", process ", rank, ": ", "   ", errmsg);
}

std::string gabort_text(const std::string& callersub, const std::string& errmsg) {
  return fformat("(a,a,a/a,a)", "ERROR in ", callersub, ": ", "   ", errmsg);
}

}  // namespace orv
