// Death tests of fatal paths that print on standard output: the death-test
// matcher reads only what the child writes on standard error, so the child
// sends its standard output there before the statement runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace orv::testsupport {

// Extended regular expression matching `text` literally.
inline std::string literal(const std::string& text) {
  std::string r;
  for (char c : text) {
    if (std::string(".[]{}()*+?^$|\\").find(c) != std::string::npos) r += '\\';
    r += c;
  }
  return r;
}

// In a death-test child: standard output goes to standard error, where the matcher looks.
inline void stdout_to_stderr() {
  std::cout.flush();
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

}  // namespace orv::testsupport

// The statement must end the run with status 1, writing text that matches
// `regex` on standard output or standard error.
#define EXPECT_ENDS_RUN(statement, regex)      \
  EXPECT_EXIT(                                 \
      {                                        \
        ::orv::testsupport::stdout_to_stderr(); \
        statement;                             \
      },                                       \
      ::testing::ExitedWithCode(1), regex)
