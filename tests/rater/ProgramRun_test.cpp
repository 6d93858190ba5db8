// The real program on a temporary program folder: one instance, and the end of a session,
// also while a cycle waits for a message box or for the cost-model program.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "support/IniFile.h"
#include "testsupport/QtApp.h"
#include "testsupport/TempProgramFolder.h"
#include "tools/SampleData.h"

using corvanta::test::ProcessEventsFor;
using corvanta::test::ReadFile;
using corvanta::test::TempDir;
using corvanta::test::TempProgramFolder;

namespace {

// The only day log file of the folder, or "" while there is none.
std::string DayLog(const TempProgramFolder& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder / "log", ec)) return ReadFile(e.path().string());
  return "";
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    ProcessEventsFor(20);
  }
  return done();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// Starts the program of the folder offscreen, with its lock and socket in a folder of its own.
// With cycles it runs the export, whose driver manager is unloaded after each connection: what
// that library leaves allocated no leak suppression can name any more, so leaks are not
// checked in that child.
void Start(QProcess& p, const TempProgramFolder& folder, const TempDir& tmp, bool cycles = false) {
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  if (cycles) env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
  env.insert("TMPDIR", QString::fromStdString(tmp.path()));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QString::fromStdString(folder / "corvanta"), {});
  ASSERT_TRUE(p.waitForStarted(10000));
}

bool EndsWithEndLog(const std::string& log) {
  const std::string end = " - End Log\r\n";
  return log.size() > end.size() && log.compare(log.size() - end.size(), end.size(), end) == 0;
}

// A program folder with the sample data and, waiting in Recv/ for the first cycle ten seconds
// after start-up, the sample bid pb1001, or with junk the three files of a bid b1 that are no
// tables at all.
void PrepareCycle(const TempProgramFolder& folder, bool junk) {
  std::string error;
  ASSERT_TRUE(corvanta::sample::MakeDataFolder(folder.DataFolder(), error)) << error;
  std::filesystem::create_directories(folder / "Recv");
  if (junk) {
    for (const char* suffix : {"Head.dbf", "Head.fpt", "Tail.dbf"})
      corvanta::test::WriteFile(folder / ("Recv/b1" + std::string(suffix)), "x");
    return;
  }
  ASSERT_TRUE(corvanta::sample::MakeSampleBid(folder / "bid", error)) << error;
  for (const char* table : {"pb1001Head.dbf", "pb1001Head.fpt", "pb1001Tail.dbf"})
    corvanta::test::CopyFileTo(folder / ("bid/" + std::string(table)), folder / ("Recv/" + std::string(table)));
}

// Gone: no such process, or one that only waits to be reaped by whoever took it over. A
// process that is no child of the program may take a moment to die of its signal.
bool Gone(pid_t pid) {
  return WaitFor(
      [pid] {
        if (::kill(pid, 0) != 0) return errno == ESRCH;
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const auto close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
      },
      2000);
}

pid_t PidIn(const std::string& file) {
  const std::string text = ReadFile(file);
  return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
}

// SIGTERM, then the program's end: a normal exit whose day log ends with "End Log".
void EndsOnSigterm(QProcess& p, const TempProgramFolder& folder) {
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  const bool finished = p.waitForFinished(20000);
  if (!finished) {
    p.kill();
    p.waitForFinished(5000);
  }
  ASSERT_TRUE(finished) << "SIGTERM did not end the program:\n" << DayLog(folder);
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(EndsWithEndLog(DayLog(folder))) << DayLog(folder);
}

}  // namespace

TEST(ProgramRun, WithoutADisplayAMessageBoxGoesToTheLogAndHoldsNothing) {
  corvanta::test::EnsureQtApp();
  TempProgramFolder folder(/*withExecutable=*/true);
  TempDir tmp;
  PrepareCycle(folder, /*junk=*/true);
  // A damaged bid-status table: the registration of b1 gives its message box.
  corvanta::test::WriteFile(folder.DataFolder() + "/BidStatus.dbf", "damaged");
  QProcess p;
  Start(p, folder, tmp, /*cycles=*/true);
  const std::string box = "ERROR!!!  Cannot append to BidStatus.dbf";
  // The cycle goes on past the box: b1's stages follow it in the log.
  const bool logged = WaitFor(
      [&] {
        const std::string log = DayLog(folder);
        const auto at = log.find(box);
        return at != std::string::npos && log.find("Not Expanded... - b1", at) != std::string::npos;
      },
      40000);
  EXPECT_TRUE(logged) << DayLog(folder);
  EndsOnSigterm(p, folder);
}

TEST(ProgramRun, SigtermWhileTheCostModelProgramRunsEndsItFailsTheStageAndEndsTheProgram) {
  corvanta::test::EnsureQtApp();
  TempProgramFolder folder(/*withExecutable=*/true);
  TempDir tmp;
  PrepareCycle(folder, /*junk=*/false);
  // A cost-model program that never ends by itself, with a child of its own.
  const std::string model = folder / "never-ending-model";
  corvanta::test::WriteFile(model, "#!/bin/sh\necho $$ >\"" + (folder / "model.pid") + "\"\nsleep 600 &\necho $! >\"" +
                                       (folder / "sleep.pid") + "\"\nwait\n");
  ASSERT_EQ(::chmod(model.c_str(), 0755), 0);
  corvanta::TIniFile settings(folder.SettingsFile());
  settings.WriteString("OSTREL", "program", model);
  ASSERT_TRUE(settings.UpdateFile());

  QProcess p;
  Start(p, folder, tmp, /*cycles=*/true);
  ASSERT_TRUE(WaitFor([&] { return PidIn(folder / "sleep.pid") > 0; }, 40000)) << DayLog(folder);
  const pid_t shell = PidIn(folder / "model.pid"), sleeper = PidIn(folder / "sleep.pid");
  EndsOnSigterm(p, folder);
  EXPECT_TRUE(Gone(shell));
  EXPECT_TRUE(Gone(sleeper)) << "what the program started goes with it";
  const std::string log = DayLog(folder);
  // The stage failed, where a program that ended by itself would have given "Ok", and the
  // bid went no further: nothing of the cut-short run was folded, exported or mailed.
  const auto failed = log.find("NOT 'Ostrel'ed! - pb1001");
  ASSERT_NE(failed, std::string::npos) << log;
  EXPECT_EQ(log.find("Post-Processing...", failed), std::string::npos) << log;
  EXPECT_EQ(log.find("SQL", failed), std::string::npos) << log;
  for (pid_t pid : {shell, sleeper})
    if (pid > 0 && !Gone(pid)) ::kill(pid, SIGKILL);
}

TEST(ProgramRun, OneInstanceThenTheSignalEndsItWithEndLog) {
  corvanta::test::EnsureQtApp();
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    TempProgramFolder folder(/*withExecutable=*/true);
    TempDir tmp;
    QProcess first;
    Start(first, folder, tmp);
    ASSERT_TRUE(WaitFor([&] { return DayLog(folder).find("Scanning: /*.fnm") != std::string::npos; }, 30000))
        << DayLog(folder);

    QProcess second;
    Start(second, folder, tmp);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(Count(DayLog(folder), "Start Log"), 1) << "the second start wrote nothing";

    ::kill(static_cast<pid_t>(first.processId()), sig);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    const std::string log = DayLog(folder);
    EXPECT_EQ(Count(log, "Start Log"), 1);
    EXPECT_EQ(Count(log, "Version - "), 1);
    EXPECT_TRUE(EndsWithEndLog(log)) << log;
  }
}
