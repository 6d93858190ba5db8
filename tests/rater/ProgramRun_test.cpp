// The real program on a temporary program folder: one instance, and the end of a session.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "testsupport/QtApp.h"
#include "testsupport/TempProgramFolder.h"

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
void Start(QProcess& p, const TempProgramFolder& folder, const TempDir& tmp) {
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("TMPDIR", QString::fromStdString(tmp.path()));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QString::fromStdString(folder / "corvanta"), {});
  ASSERT_TRUE(p.waitForStarted(10000));
}

}  // namespace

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
    const std::string end = " - End Log\r\n";
    EXPECT_TRUE(log.size() > end.size() && log.compare(log.size() - end.size(), end.size(), end) == 0) << log;
  }
}
