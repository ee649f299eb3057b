// Failure decisions that need the message layer.
#pragma once

#include <string>

namespace orv {

// A check that only process 0 makes (a file it looks at, a lock it takes):
// `root_text` is its verdict on process 0 (ignored elsewhere). The verdict
// is broadcast over all processes, so that every process returns the same
// answer: true when process 0's verdict is a refusal, which the caller then
// raises collectively (process 0 prints it). Collective.
bool root_refuses(const std::string& root_text);

// A formatted line without its line end (the fatal path adds one).
std::string without_newline(std::string s);

}  // namespace orv
