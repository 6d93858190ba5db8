#include "support/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "testsupport/TempDir.h"

namespace fs = std::filesystem;
using corvanta::RunAndWait;
using corvanta::test::ReadFile;
using corvanta::test::TempDir;

namespace {

const std::string kRecorder = std::string(CORVANTA_TEST_FIXTURES) + "/costmodel/RecordingCostModel.sh";

TEST(RunAndWait, GivesEachArgumentWholeInTheFolderWithQuietStreamsAndNoOpenFiles) {
  TempDir dir;
  fs::create_directories(dir / "with blank");
  fs::copy_file(kRecorder, dir / "with blank/the program");
  // A file this process holds open without close-on-exec must not reach the child.
  const int held = open((dir / "held.txt").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(held, 0);
  ASSERT_TRUE(RunAndWait(dir / "with blank/the program", {"cmdhh", "pass word", "src", "\"/a b/testdde1.txt\"", ""},
                         dir / "with blank"));
  close(held);
  const std::string recorded = ReadFile(dir / "with blank/recorded.txt");
  EXPECT_EQ(recorded.rfind("cwd=" + dir / "with blank" + "\narg=cmdhh\narg=pass word\narg=src\n"
                           "arg=\"/a b/testdde1.txt\"\narg=\n", 0), 0u) << recorded;
  for (const char* fd : {"fd0=/dev/null\n", "fd1=/dev/null\n", "fd2=/dev/null\n"})
    EXPECT_NE(recorded.find(fd), std::string::npos) << fd << recorded;
  EXPECT_EQ(recorded.find("held.txt"), std::string::npos) << recorded;
}

TEST(RunAndWait, AProgramThatRunsIsStartedWhateverItsExitAndOneThatCannotIsNot) {
  TempDir dir;
  setenv("RECORDING_COST_MODEL_EXIT", "3", 1);
  EXPECT_TRUE(RunAndWait(kRecorder, {}, dir.path()));
  unsetenv("RECORDING_COST_MODEL_EXIT");
  EXPECT_TRUE(fs::exists(dir / "recorded.txt"));
  EXPECT_FALSE(RunAndWait(dir / "missing", {}, dir.path()));
  EXPECT_FALSE(RunAndWait(kRecorder, {}, dir / "no such folder"));
  corvanta::test::WriteFile(dir / "not-executable", "#!/bin/sh\n");
  EXPECT_FALSE(RunAndWait(dir / "not-executable", {}, dir.path()));
}

}  // namespace
