// The run's standard output: output that cannot be written must not be lost
// silently, and a closed standard stream must not let a file the run opens
// take its descriptor (console lines would then land in that file).
#pragma once

namespace orv {

// At the very start: a closed standard input, output or error descriptor is
// taken by /dev/null; a closed standard output counts as failed.
void guard_standard_streams();

// At the very end: flushes standard output. If it has failed at any point
// (closed, a full device, a broken pipe), writes a message to standard error
// and returns 1; otherwise returns 0.
int console_exit_status();

}  // namespace orv
