/*
 * Composes the message of a failed check and ends the run.
 */
#include "base/check.hpp"

#include "base/fatal.hpp"

namespace orv {

void check_failure(std::string_view routine, const std::string& message) {
  fatal_abort("ERROR in " + std::string(routine) + ": " + message);
}

}  // namespace orv
