#include "base/fatal.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "support/death_test_output.hpp"

namespace orv {
namespace {

std::string counted_message(int& calls) {
  ++calls;
  return "message";
}

TEST(Check, MessageIsBuiltOnlyOnFailure) {
  int calls = 0;
  ORV_CHECK(1 + 1 == 2, "routine", counted_message(calls));
  ORV_ASSERT(true, "routine", counted_message(calls));
  EXPECT_EQ(calls, 0);
}

TEST(CheckDeathTest, FailureNamesTheRoutineAndEndsTheRun) {
  const int limit = 50;
  EXPECT_ENDS_RUN(ORV_CHECK(limit < 10, "z_of_gnorm", "no convergence after " + std::to_string(limit) + " iterations"),
                  testsupport::literal("ERROR in z_of_gnorm: no convergence after 50 iterations"));
}

// A loop that gives up: its check names this function without being told.
constexpr int loop_line = __LINE__ + 1;
void limited_loop(int passes) { ORV_CHECK(passes < 10, "no convergence after " + std::to_string(passes) + " passes"); }

// Every failure reports its site to the hook before it prints.
void report_site(const FailSite& site) {
  std::cerr << "site " << std::filesystem::path(site.file).filename().string() << ':' << site.line << ' '
            << site.function << ' ' << (site.reach == Reach::local ? "local" : "collective") << '\n';
}

constexpr int refusal_line = __LINE__ + 1;
void collective_refusal() { ORV_FAIL(collective, "ERROR: nothing to do"); }

TEST(CheckDeathTest, EveryFormRecordsItsSiteAndReach) {
  const FatalHooks saved = fatal_hooks();
  FatalHooks hooks = saved;
  hooks.on_failure = report_site;
  set_fatal_hooks(hooks);
  EXPECT_ENDS_RUN(limited_loop(50), "site check_test\\.cpp:" + std::to_string(loop_line) +
                                        " limited_loop local\n.*ERROR in limited_loop: no convergence after 50 passes");
  EXPECT_ENDS_RUN(collective_refusal(), "site check_test\\.cpp:" + std::to_string(refusal_line) +
                                            " collective_refusal collective\n.*ERROR: nothing to do");
  // A fault handed back by a check is raised by its caller as it stands.
  EXPECT_ENDS_RUN(ORV_FAIL_FAULT((Fault{Fault::Kind::unknown_keyword, "Temperature init mode not recognised"})),
                  "collective\n.*Temperature init mode not recognised");
  set_fatal_hooks(saved);
}

// ORV_FAIL_EACH is met by every process alike and printed by every process,
// not by process 0 alone as ORV_FAIL(collective) is; either ends the run
// with status 1. The hook stands in for the process number.
int pretended_rank = 0;

TEST(CheckDeathTest, FailEachPrintsOnEveryProcess) {
  const FatalHooks saved = fatal_hooks();
  FatalHooks hooks = saved;
  hooks.world_rank = [] { return pretended_rank; };
  set_fatal_hooks(hooks);
  const std::string text = "ERROR: unrecognised x boundary condition";
  struct Case {
    int rank;
    bool each;
    const char* printed;  // the whole output, as a regular expression
  };
  const Case cases[] = {
      {0, true, "^ERROR: unrecognised x boundary condition\n$"},
      {3, true, "^ERROR: unrecognised x boundary condition\n$"},
      {3, false, "^$"},
  };
  for (const Case& c : cases) {
    pretended_rank = c.rank;
    if (c.each)
      EXPECT_ENDS_RUN(ORV_FAIL_EACH(text), c.printed) << "process " << c.rank;
    else
      EXPECT_ENDS_RUN(ORV_FAIL(collective, text), c.printed) << "process " << c.rank;
  }
  set_fatal_hooks(saved);
}

#ifdef ORVANE_BOUNDS_CHECK
TEST(CheckDeathTest, AssertIsOnInTheBoundsCheckedBuild) {
  EXPECT_ENDS_RUN(ORV_ASSERT(false, "pack_plane", "plane longer than its buffer"),
                  testsupport::literal("ERROR in pack_plane: plane longer than its buffer"));
}
#else
TEST(Check, AssertIsOffInTheOptimisedBuild) {
  int calls = 0;
  ORV_ASSERT(false, "pack_plane", counted_message(calls));
  EXPECT_EQ(calls, 0);
}
#endif

}  // namespace
}  // namespace orv
