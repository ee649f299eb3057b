#include "base/console_lines.hpp"

#include <gtest/gtest.h>

#include <string>

#include "state/control.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// The text of the three calls below.
std::string all_three() { return free_line("a", 1) + fformat("(a,i2)", "b", 2) + "c\n"; }

// What one call of each kind writes with the given first argument.
template <class... Tag>
std::string written(const Tag&... tag) {
  testing::internal::CaptureStdout();
  console::line(tag..., "a", 1);
  console::form(tag..., "(a,i2)", "b", 2);
  console::text(tag..., "c\n");
  console::flush(tag...);
  return testing::internal::GetCapturedStdout();
}

class ConsoleLines : public testing::Test {
 protected:
  void TearDown() override { writable(control) = saved_; }
  control_t saved_ = control;
};

struct FlagCase {
  bool me0, quiet;
  bool reports, each, always;  // who writes (every process writes each_always)
};

// Process 0 reports unless quiet; each process writes its own lines unless
// quiet; process 0 writes console::always lines even when quiet.
const FlagCase kFlagCases[] = {
    {true, false, true, true, true},
    {true, true, false, false, true},
    {false, false, false, true, false},
    {false, true, false, false, false},
};

TEST_F(ConsoleLines, WhoWritesFollowsTheControlRecord) {
  const std::string all = all_three();
  for (const FlagCase& c : kFlagCases) {
    SCOPED_TRACE(testing::Message() << "me0 " << c.me0 << ", quiet " << c.quiet);
    writable(control).me0 = c.me0;
    writable(control).quiet = c.quiet;
    EXPECT_EQ(console::reports(), c.reports);
    EXPECT_EQ(written(), c.reports ? all : "");
    EXPECT_EQ(written(console::each), c.each ? all : "");
    EXPECT_EQ(written(console::always), c.always ? all : "");
    EXPECT_EQ(written(console::each_always), all);
  }
}

TEST_F(ConsoleLines, ARecordRestoredWholeReachesThePrinter) {
  writable(control).me0 = true;
  writable(control).quiet = false;
  const control_t loud = control;
  writable(control).quiet = true;
  EXPECT_EQ(written(), "");
  writable(control) = loud;
  EXPECT_EQ(written(), all_three());
}

}  // namespace
}  // namespace orv
