/*
 * Exercises the output file class on real files in its create, append and replace modes, and
 * checks how failures are reported. In replace mode the text grows in a file with ".tmp" added to
 * the name and takes the final name at close(); a writer that goes out of scope without close()
 * leaves the old file in place. Fatal failures are provoked in a child process, which must end
 * with status 1, while try_open hands the reason back to its caller.
 */
#include "base/fileout.hpp"
#include "support/scratch_files.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace orv {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so scratch_ is set up and torn down once
// per test.
class FileOut : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return scratch_.file(name); }
  static std::string slurp(const std::string& p) { return testsupport::read_file(p); }
  static void put(const std::string& p, const std::string& text) { testsupport::write_file(p, text); }

  testsupport::ScratchDir scratch_{"orvane_fileout"};
};

TEST_F(FileOut, CreateTruncatesAnOlderLongerFile) {
  put(path("a.dat"), "an older and much longer content\n");
  {
    // The block ends the writer before the file is read: in this mode the destructor itself puts
    // out the buffered text.
    OutFile f(path("a.dat"));
    f.writef("(a,i3)", "n=", 7);
    f.write_free("x", 2);
  }
  EXPECT_EQ(slurp(path("a.dat")), "n=  7\n x           2\n");
}

TEST_F(FileOut, AppendKeepsTheHistoryAndCreatesWhenMissing) {
  put(path("h.dat"), "line 1\n");
  // The unnamed writer is destroyed at the end of this statement, so the line is in the file
  // before the next one reads it.
  OutFile(path("h.dat"), OutFile::Mode::append).write("line 2\n");
  EXPECT_EQ(slurp(path("h.dat")), "line 1\nline 2\n");
  OutFile(path("new.dat"), OutFile::Mode::append).write("first\n");
  EXPECT_EQ(slurp(path("new.dat")), "first\n");
}

TEST_F(FileOut, ReplaceAppearsUnderItsNameOnlyWhenComplete) {
  put(path("frame"), "old frame");
  OutFile f(path("frame"), OutFile::Mode::replace);
  const double data[2] = {1.0, -2.0};
  f.write(data, sizeof data);
  // Flushing moves the bytes into the temporary file but must not publish them; only close() does.
  f.flush();
  EXPECT_EQ(slurp(path("frame")), "old frame");
  EXPECT_TRUE(fs::exists(path("frame.tmp")));
  f.close();
  EXPECT_FALSE(fs::exists(path("frame.tmp")));
  // The doubles contain zero bytes, so the expected string is built with an explicit length.
  EXPECT_EQ(slurp(path("frame")), std::string(reinterpret_cast<const char*>(data), sizeof data));
}

// A writer interrupted by an exception publishes nothing: the old file stays
// as it was and no temporary file is left behind.
TEST_F(FileOut, ReplaceInterruptedByAnExceptionKeepsTheOldFile) {
  put(path("frame"), "old frame");
  try {
    OutFile f(path("frame"), OutFile::Mode::replace);
    f.write("first half of a new frame");
    // The flush puts part of the frame on disk before the throw, so unwinding has a real file to
    // remove.
    f.flush();
    throw std::runtime_error("writer failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(slurp(path("frame")), "old frame");
  EXPECT_FALSE(fs::exists(path("frame.tmp")));
  // Without an explicit close the destructor publishes nothing either.
  { OutFile(path("frame"), OutFile::Mode::replace).write("never closed"); }
  EXPECT_EQ(slurp(path("frame")), "old frame");
  EXPECT_FALSE(fs::exists(path("frame.tmp")));
}

TEST_F(FileOut, TryOpenReportsTheReason) {
  std::string reason;
  auto f = OutFile::try_open(path("missing_dir/x.dat"), OutFile::Mode::create, &reason);
  EXPECT_FALSE(f.has_value());
  EXPECT_FALSE(reason.empty());
  auto g = OutFile::try_open(path("ok.dat"));
  ASSERT_TRUE(g.has_value());
  g->write("ok\n");
  g->close();
  EXPECT_EQ(slurp(path("ok.dat")), "ok\n");
}

TEST_F(FileOut, FailuresEndTheRun) {
  // In this style the child starts the test program afresh and runs this test up to the failing
  // statement, instead of continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A directory that does not exist.
  EXPECT_EXIT(OutFile(path("missing_dir/x.dat")), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(OutFile(path("missing_dir/x.dat"), OutFile::Mode::replace), testing::ExitedWithCode(1), "");
  // A device that is always full: the buffered bytes fail when flushed at close.
  if (fs::exists("/dev/full")) {
    EXPECT_EXIT(
        {
          OutFile f("/dev/full");
          f.write("data\n");
          f.close();
        },
        testing::ExitedWithCode(1), "");
  }
}

// Writing past the limit raises SIGXFSZ, which would kill the child by default; ignored, it turns
// into a failed write that the class can report with status 1. The text of 1048576 bytes far
// exceeds the 1024 allowed.
TEST_F(FileOut, ReplaceThatFailsToWriteLeavesTheOldFileAndNoTemporary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  put(path("r.dat"), "old\n");
  // Files may grow to 1 KiB only in the child: the write fails there.
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim;
        lim.rlim_cur = lim.rlim_max = 1024;
        setrlimit(RLIMIT_FSIZE, &lim);
        OutFile f(path("r.dat"), OutFile::Mode::replace);
        f.write(std::string(1 << 20, 'x'));
        f.close();
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(slurp(path("r.dat")), "old\n");
  EXPECT_FALSE(fs::exists(path("r.dat.tmp")));
}

TEST_F(FileOut, FailureMessageNamesTheFileAndReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The message goes to standard output; send it to standard error to match it.
  EXPECT_EXIT(
      {
        std::cout.rdbuf(std::cerr.rdbuf());
        OutFile f(path("missing_dir/x.dat"));
      },
      testing::ExitedWithCode(1), "ERROR opening file .*missing_dir/x.dat: No such file or directory");
}

}  // namespace
}  // namespace orv
