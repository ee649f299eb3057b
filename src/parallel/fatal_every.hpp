// Fatal condition that every process meets alike and every process reports.
#pragma once

#include <string>

namespace orv {

// Every process writes `text` as one line; then the run stops in order on
// every process with status 1.
[[noreturn]] void fatal_stop_every(const std::string& text);

// A formatted line without its line end (the fatal path adds one).
std::string without_newline(std::string s);

}  // namespace orv
