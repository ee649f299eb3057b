// The two-line message that the message layer's abort (ORV_GABORT) writes
// before it ends the run.
#pragma once

#include <string>

namespace orv {

// "ERROR in <callersub>, process <rank in 4 columns>: " and, on the next
// line, three blanks and errmsg; both lines end with a newline. A rank that
// does not fit 4 columns shows as four asterisks.
std::string gabort_text(const std::string& callersub, const std::string& errmsg, int rank);
// The single-process form, without a process number:
// "ERROR in <callersub>: " and "   <errmsg>".
std::string gabort_text(const std::string& callersub, const std::string& errmsg);

}  // namespace orv
