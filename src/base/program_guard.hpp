// The last catch of every main program. An exception that leaves a
// program's body ends the run through the failure path as a local failure
// (only this process may have met it, so every process is aborted), with
// one line and status 1: a failed allocation names what was being
// allocated (AllocScope, base/farray.hpp), any other exception its type and
// its text, so that no run ends in the runtime's terminate message.
#pragma once

#include <functional>
#include <string>

namespace orv {

// Runs body; an exception that leaves it ends the run as described above.
void run_guarded(const std::function<void()>& body);

// The line for the exception being handled (call only inside a catch):
// "ERROR: uncaught exception <type>: <text>" for a standard exception,
// "ERROR: uncaught exception of an unknown type" for anything else.
std::string uncaught_exception_line();

}  // namespace orv
