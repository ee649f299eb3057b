// Checks that end the run through the fatal path.
//
//  ORV_CHECK(cond, routine, message)   always on: what the failure policy
//      requires at run time (iteration limits, finite values, sizes).
//  ORV_ASSERT(cond, routine, message)  only in the bounds-checked build
//      (ORVANE_BOUNDS_CHECK): internal invariants of the code itself.
//
// `message` is a std::string expression, evaluated only when the check
// fails. A failure prints "ERROR in <routine>: <message>" on this process and
// aborts every process (the condition may hold on some processes only, so
// nobody must be left waiting in a collective).
#pragma once

#include <string>
#include <string_view>

namespace orv {

// Prints "ERROR in <routine>: <message>" and aborts the whole run (status 1).
[[noreturn]] void check_failure(std::string_view routine, const std::string& message);

}  // namespace orv

#define ORV_CHECK(cond, routine, message)                                \
  do {                                                                   \
    if (!(cond)) [[unlikely]]                                            \
      ::orv::check_failure((routine), std::string(message));             \
  } while (false)

#ifdef ORVANE_BOUNDS_CHECK
#define ORV_ASSERT(cond, routine, message) ORV_CHECK(cond, routine, message)
#else
// Not evaluated; the operands are still compiled so that they stay valid.
#define ORV_ASSERT(cond, routine, message)                               \
  do {                                                                   \
    if (false) {                                                         \
      static_cast<void>(cond);                                           \
      static_cast<void>(routine);                                        \
      static_cast<void>(std::string(message));                           \
    }                                                                    \
  } while (false)
#endif
