// The one way a run ends on an error: a family of macros that record where
// the error was raised (file, line, function) and say who meets it.
//
//   collective  every process meets the condition alike and raises it:
//               process 0 prints the text, then every process ends in
//               order with status 1.
//   local       this process alone may meet the condition: it prints the
//               text and takes every process down (MPI abort, status 1), so
//               that nobody waits forever in a collective.
//
//   ORV_FAIL(reach, text)          prints `text` as one line and ends the run.
//   ORV_FAIL_EACH(text)            collective, but every process prints
//                                  `text`, not process 0 alone.
//   ORV_FAIL_PRINTED(reach)        ends the run; the caller has printed its
//                                  lines already.
//   ORV_FAIL_FAULT(fault)          raises a Fault (below) that a check
//                                  returned: collective; who prints
//                                  follows from its kind.
//   ORV_CHECK(cond, message)       always on: what the failure policy requires
//   ORV_CHECK(cond, routine, message)   at run time (iteration limits, finite
//                                  values, sizes). Local: prints "ERROR in
//                                  <routine>: <message>", the routine being
//                                  the enclosing function unless named (a
//                                  helper that reports for its caller).
//   ORV_ASSERT(cond, [routine,] message)  the same, in the bounds-checked build
//                                  only (ORVANE_BOUNDS_CHECK): internal
//                                  invariants of the code itself.
//   ORV_GABORT(routine, message)   the message layer's abort (declared with
//                                  the layer, parallel/message.hpp): local,
//                                  its two-line "ERROR in <routine>" form
//                                  (with the process number under MPI),
//                                  status 134.
//
// `reach` is the word `collective` or `local`. Texts and messages are
// std::string expressions, evaluated only when the run ends. Errors that a
// check returns to its caller instead of raising them are `Fault`s: the
// caller reacts to their kind, never to their wording.
// The message layer installs the hooks that know about processes; without
// them the run is a single process that simply exits.
#pragma once

#include <string>
#include <string_view>

namespace orv {

enum class Reach { collective, local };

// Where a run was ended, and who met the error.
struct FailSite {
  const char* file = "";
  int line = 0;
  const char* function = "";
  Reach reach = Reach::local;
};

struct FatalHooks {
  int (*world_rank)() = nullptr;
  // Flush, then end every process with `code` (MPI abort or plain exit).
  [[noreturn]] void (*abort_all)(int code) = nullptr;
  // Collective orderly stop: barrier, shut down message passing, exit(code).
  [[noreturn]] void (*stop_all)(int code) = nullptr;
  // Told of every failure before anything is printed (tests watch it).
  void (*on_failure)(const FailSite& site) = nullptr;
};

void set_fatal_hooks(const FatalHooks& hooks);
const FatalHooks& fatal_hooks();

// World rank as far as the fatal path knows it (0 without a message layer).
int fatal_world_rank();

// The site of the failure that is ending the run (file "" before any).
const FailSite& last_failure();

// An error that a check hands back to its caller: the line that reports it
// and who meets it. Empty text: no error.
struct Fault {
  enum class Kind {
    none,             // no error
    unknown_keyword,  // a keyword no routine knows: every process reports it
    refused_setting,  // a known keyword whose settings cannot run: process 0 reports it
  };
  Kind kind = Kind::none;
  std::string text;
  explicit operator bool() const { return kind != Kind::none; }
};

namespace fatal_detail {
[[noreturn]] void fail(const FailSite& site, const std::string& text);
[[noreturn]] void fail_printed(const FailSite& site);
[[noreturn]] void fail_in(const FailSite& site, std::string_view routine, const std::string& message);
[[noreturn]] void fail_each(const FailSite& site, const std::string& text);
[[noreturn]] void fail_fault(const FailSite& site, const Fault& fault);
// Records the site (the forms that end the run elsewhere call it first).
void record(const FailSite& site);
}  // namespace fatal_detail

}  // namespace orv

#define ORV_FAIL_SITE(reach) (::orv::FailSite{__FILE__, __LINE__, __func__, ::orv::Reach::reach})

#define ORV_FAIL(reach, text) ::orv::fatal_detail::fail(ORV_FAIL_SITE(reach), (text))
// A Fault that a check returned, raised collectively: process 0 prints its
// text, or every process when the fault says so.
#define ORV_FAIL_FAULT(fault) ::orv::fatal_detail::fail_fault(ORV_FAIL_SITE(collective), (fault))
#define ORV_FAIL_EACH(text) ::orv::fatal_detail::fail_each(ORV_FAIL_SITE(collective), (text))
#define ORV_FAIL_PRINTED(reach) ::orv::fatal_detail::fail_printed(ORV_FAIL_SITE(reach))

// ORV_CHECK and ORV_ASSERT take (cond, message) or (cond, routine, message).
#define ORV_FAIL_CHECK3(cond, routine, message)                                        \
  do {                                                                                 \
    if (!(cond)) [[unlikely]]                                                          \
      ::orv::fatal_detail::fail_in(ORV_FAIL_SITE(local), (routine), std::string(message)); \
  } while (false)
#define ORV_FAIL_CHECK2(cond, message) ORV_FAIL_CHECK3(cond, __func__, message)
#define ORV_FAIL_PICK(_1, _2, _3, name, ...) name
#define ORV_CHECK(...) ORV_FAIL_PICK(__VA_ARGS__, ORV_FAIL_CHECK3, ORV_FAIL_CHECK2, )(__VA_ARGS__)

#ifdef ORVANE_BOUNDS_CHECK
#define ORV_ASSERT(...) ORV_CHECK(__VA_ARGS__)
#else
// Not evaluated; the operands are still compiled so that they stay valid.
#define ORV_FAIL_NOASSERT3(cond, routine, message)                       \
  do {                                                                   \
    if (false) {                                                         \
      static_cast<void>(cond);                                           \
      static_cast<void>(routine);                                        \
      static_cast<void>(std::string(message));                           \
    }                                                                    \
  } while (false)
#define ORV_FAIL_NOASSERT2(cond, message) ORV_FAIL_NOASSERT3(cond, "", message)
#define ORV_ASSERT(...) ORV_FAIL_PICK(__VA_ARGS__, ORV_FAIL_NOASSERT3, ORV_FAIL_NOASSERT2, )(__VA_ARGS__)
#endif
