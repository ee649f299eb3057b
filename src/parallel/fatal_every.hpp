// Fatal condition that every process meets alike and every process reports.
#pragma once

#include <string>

namespace orv {

// Every process writes `text` as one line; then the run stops in order on
// every process with status 1.
[[noreturn]] void fatal_stop_every(const std::string& text);

// A check that only process 0 makes (a file it looks at, a lock it takes):
// `root_text` is its verdict on process 0 (ignored elsewhere). The verdict
// is broadcast over all processes; a non-empty one ends the run in order on
// every process, process 0 printing the text. Collective.
void fatal_stop_on_root_verdict(const std::string& root_text);

// A formatted line without its line end (the fatal path adds one).
std::string without_newline(std::string s);

}  // namespace orv
