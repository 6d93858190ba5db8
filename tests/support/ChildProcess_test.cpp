/*
 * Runs real child processes and checks what they saw and how they ended. The recorder and sleeper
 * scripts leave their evidence as files in a temporary folder, and the tests read those files
 * back. For a stop, a second thread waits until the sleeper's pid file is filled and then writes
 * to a pipe whose read end was handed to the blocking call.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "testsupport/TempDir.h"

namespace fs = std::filesystem;
using corvanta::ChildRun;
using corvanta::RunAndWait;
using corvanta::RunAndWaitUnlessStopped;
using corvanta::test::ReadFile;
using corvanta::test::TempDir;

namespace {

// The script writes recorded.txt into its working folder, so a test finds it in the folder it
// passed even when the script itself stays among the fixtures.
const std::string kRecorder = std::string(CORVANTA_TEST_FIXTURES) + "/costmodel/RecordingCostModel.sh";

TEST(RunAndWait, GivesEachArgumentWholeInTheFolderWithQuietStreamsAndNoOpenFiles) {
  TempDir dir;
  fs::create_directories(dir / "with blank");
  // Both the folder and the program name hold a blank, so a command line split at blanks could not
  // start it. The copy keeps the script's execute permission.
  fs::copy_file(kRecorder, dir / "with blank/the program");
  // A file this process holds open without close-on-exec must not reach the child.
  const int held = open((dir / "held.txt").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(held, 0);
  ASSERT_TRUE(RunAndWait(dir / "with blank/the program", {"cmdhh", "pass word", "src", "\"/a b/testdde1.txt\"", ""},
                         dir / "with blank"));
  // Closed only after the run, because the descriptor has to be open while the child is started
  // for the held.txt check below to mean something.
  close(held);
  const std::string recorded = ReadFile(dir / "with blank/recorded.txt");
  // A find at position 0 only is a test for the beginning of the text. The quotes must arrive as
  // ordinary characters, and the empty last argument must still show up as a bare "arg=" line.
  EXPECT_EQ(recorded.rfind("cwd=" + dir / "with blank" + "\narg=cmdhh\narg=pass word\narg=src\n"
                           "arg=\"/a b/testdde1.txt\"\narg=\n", 0), 0u) << recorded;
  for (const char* fd : {"fd0=/dev/null\n", "fd1=/dev/null\n", "fd2=/dev/null\n"})
    EXPECT_NE(recorded.find(fd), std::string::npos) << fd << recorded;
  EXPECT_EQ(recorded.find("held.txt"), std::string::npos) << recorded;
}

TEST(RunAndWait, AProgramThatRunsIsStartedWhateverItsExitAndOneThatCannotIsNot) {
  TempDir dir;
  // The child inherits this variable and exits with 3, yet the result is true: it tells whether
  // the program was started, not how it ended.
  setenv("RECORDING_COST_MODEL_EXIT", "3", 1);
  EXPECT_TRUE(RunAndWait(kRecorder, {}, dir.path()));
  unsetenv("RECORDING_COST_MODEL_EXIT");
  EXPECT_TRUE(fs::exists(dir / "recorded.txt"));
  EXPECT_FALSE(RunAndWait(dir / "missing", {}, dir.path()));
  EXPECT_FALSE(RunAndWait(kRecorder, {}, dir / "no such folder"));
  corvanta::test::WriteFile(dir / "not-executable", "#!/bin/sh\n");
  EXPECT_FALSE(RunAndWait(dir / "not-executable", {}, dir.path()));
}

// A pipe whose read end becomes readable when Stop() writes to it.
class StopPipe {
 public:
  StopPipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~StopPipe() {
    close(fds_[0]);
    close(fds_[1]);
  }
  // The destructor closes both ends, so the object must outlive the call that watches this
  // descriptor and the thread that calls Stop().
  int fd() const { return fds_[0]; }
  void Stop() const { EXPECT_EQ(write(fds_[1], "x", 1), 1); }

 private:
  int fds_[2] = {-1, -1};
};

// Gone: no such process, or one that only waits to be reaped by whoever took it over. A
// process that is no child of ours may take a moment to die of its signal.
bool Gone(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    // Signal 0 delivers nothing and only asks whether the process exists. An error other than
    // ESRCH, such as a missing permission, does not count as gone.
    if (kill(pid, 0) != 0) return errno == ESRCH;
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The program name stands in parentheses and may itself hold blanks or a ')', so the state
    // letter is taken two places after the last one: "12 (sh) Z 1" gives 'Z'.
    const auto close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Gives -1 for an empty text, which a poll can meet because the shell creates the file before echo
// fills it.
pid_t PidIn(const std::string& file) {
  const std::string text = ReadFile(file);
  return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
}

// A program that runs for a minute unless stopped, with a child of its own; with `ignoreTerm`
// both ignore SIGTERM. They leave their pids in the folder.
std::string Sleeper(const TempDir& dir, bool ignoreTerm) {
  const std::string path = dir / "sleeper";
  // The trap comes before sleep is started, since an ignored signal stays ignored in a child.
  // sleep.pid is written last, so once it holds a number shell.pid does too.
  corvanta::test::WriteFile(path, std::string("#!/bin/sh\n") + (ignoreTerm ? "trap '' TERM\n" : "") +
                                      "echo $$ >shell.pid\nsleep 60 &\necho $! >sleep.pid\nwait\nwait\n");
  EXPECT_EQ(chmod(path.c_str(), 0755), 0);
  return path;
}

TEST(RunAndWaitUnlessStopped, AStopEndsTheProgramAndAllItStartedAfterAGraceForSigterm) {
  using namespace std::chrono;
  for (bool ignoreTerm : {false, true}) {
    SCOPED_TRACE(ignoreTerm ? "SIGTERM ignored: SIGKILL after the grace" : "SIGTERM ends it");
    TempDir dir;
    StopPipe stop;
    std::thread stopper([&] {
      // Once the program and its child run.
      for (int i = 0; i < 500 && PidIn(dir / "sleep.pid") <= 0; ++i) std::this_thread::sleep_for(milliseconds(10));
      stop.Stop();
    });
    const auto begun = steady_clock::now();
    const ChildRun run = RunAndWaitUnlessStopped(Sleeper(dir, ignoreTerm), {}, dir.path(), stop.fd(), milliseconds(500));
    const auto took = steady_clock::now() - begun;
    stopper.join();
    EXPECT_EQ(run, ChildRun::Stopped);
    // The sleeper would run for 60 seconds, so returning within 10 shows that the stop ended it.
    EXPECT_LT(took, seconds(10));
    if (ignoreTerm) {
      EXPECT_GE(took, milliseconds(500));
    }
    for (const char* file : {"shell.pid", "sleep.pid"}) {
      const pid_t pid = PidIn(dir / file);
      // This must come before the kill below: a pid of -1 would address every process this user
      // may signal.
      ASSERT_GT(pid, 0) << file;
      EXPECT_TRUE(Gone(pid)) << file;
      if (!Gone(pid)) kill(pid, SIGKILL);
    }
  }
}

TEST(RunAndWaitUnlessStopped, AProgramEndsByItselfUnlessTheStopWasThereBeforeAndOneNotStartedIsSaid) {
  TempDir dir;
  StopPipe stop;
  EXPECT_EQ(RunAndWaitUnlessStopped(kRecorder, {}, dir.path(), stop.fd()), ChildRun::Ended);
  EXPECT_TRUE(fs::exists(dir / "recorded.txt"));
  EXPECT_EQ(RunAndWaitUnlessStopped(dir / "missing", {}, dir.path(), stop.fd()), ChildRun::NotStarted);
  // The byte already waits in the pipe when the next call begins, so a stop that comes first must
  // not be lost.
  stop.Stop();
  const auto begun = std::chrono::steady_clock::now();
  EXPECT_EQ(RunAndWaitUnlessStopped(Sleeper(dir, false), {}, dir.path(), stop.fd()), ChildRun::Stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10));
}

}  // namespace
