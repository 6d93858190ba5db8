#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "odbc/ODBCStatement.h"
#include "testsupport/MariaDb.h"
#include "testsupport/TempDir.h"

using namespace corvanta;
using namespace corvanta::test;

namespace {

using Clock = std::chrono::steady_clock;

// A server of its own, stopped or paused in the middle of a session; the run's shared server
// stays up.
class OwnServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunProgram({scripts + "start-mariadb", folder}, "", dir / "start.log"), 0) << ReadFile(dir / "start.log");
    ASSERT_TRUE(server.Load(folder));
    pid = std::atoi(ReadFile(folder + "/mariadbd.pid").c_str());
    ASSERT_GT(pid, 0);
  }
  void TearDown() override {
    Resume();
    RunProgram({scripts + "stop-mariadb", folder});
  }
  // The server keeps its sockets (the system still accepts connections for it) and answers
  // nothing until it is resumed.
  void Pause() {
    paused = ::kill(pid, SIGSTOP) == 0;
    ASSERT_TRUE(paused);
    // The signal stops the server's threads one by one, slowly on a busy machine: wait until
    // none runs any more, or a thread still running would answer the next statement.
    for (int i = 0; i < 3000 && !AllStopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(AllStopped()) << "the server's threads did not all stop";
  }
  bool AllStopped() const {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
      const std::string stat = ReadFile(task.path().string() + "/stat");
      const auto end = stat.rfind(')');
      if (end == std::string::npos || end + 2 >= stat.size() || stat[end + 2] != 'T') return false;
    }
    return true;
  }
  void Resume() {
    if (paused.exchange(false)) ::kill(pid, SIGCONT);
  }
  std::string ServerText(int readTimeout) const {
    return "SERVER=127.0.0.1;PORT=" + std::to_string(server.port) + ";READ_TIMEOUT=" + std::to_string(readTimeout);
  }

  TempDir dir;
  const std::string folder = dir / "server";
  const std::string scripts = SourceDir() + "/scripts/";
  MariaDbServer server;
  pid_t pid = 0;
  std::atomic<bool> paused{false};
  int messages = 0;
  const TODBCHooks hooks{[this] { ++messages; }, {}};
};

// Resumes a paused server after a while, so that a wait without end fails the test instead
// of hanging it.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds after, std::function<void()> act)
      : thread_([this, after, act = std::move(act)] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, after, [this] { return over_; })) act();
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      over_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool over_ = false;
  std::thread thread_;
};

}  // namespace

TEST_F(OwnServerTest, StoppingTheServerMarksTheConnectionLost) {
  {
    TODBC odbc;
    ASSERT_TRUE(odbc.Connect("", server.user, server.password, "corvanta", true, "MariaDB Unicode", ServerText(120)));
    TODBCStatement s(odbc, false, false);
    ASSERT_TRUE(s.DoSQL("insert into BidStatus (bid_link) values ('BID0000000001')"));
    EXPECT_FALSE(odbc.ConnectionLost());

    ASSERT_EQ(RunProgram({scripts + "stop-mariadb", folder}), 0);
    EXPECT_FALSE(s.DoSQL("select count(*) from BidStatus"));
    std::string text;
    ASSERT_TRUE(s.GetErrorText(1, text));
    EXPECT_TRUE(odbc.ConnectionLost()) << text;
    EXPECT_FALSE(odbc.EndTransaction(true));
    // Destroying the objects afterwards must not hang or crash.
  }
}

// The program's connect, by the data source that the set-up writes, to a server that accepts
// and never greets: it gives up after about the login time-out, serving the window meanwhile.
TEST_F(OwnServerTest, ConnectToAServerThatNeverAnswersGivesUp) {
  const char* previous = std::getenv("ODBCINI");
  const std::string saved = previous ? previous : "";
  ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
  Pause();
  {
    Watchdog watchdog(std::chrono::seconds(30), [this] { Resume(); });
    TODBC odbc(hooks);
    const auto start = Clock::now();
    EXPECT_FALSE(odbc.Connect("corvanta", server.user, server.password, "", true, "", ""));
    const auto waited = Clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(9));
    EXPECT_GE(waited, std::chrono::seconds(4)) << "the time-out is 5 s";
    EXPECT_GE(messages, 50) << "the window is served while the driver waits";
    EXPECT_FALSE(odbc.Connected());
  }
  if (previous)
    ::setenv("ODBCINI", saved.c_str(), 1);
  else
    ::unsetenv("ODBCINI");
}

// A statement whose server stops answering ends, after the data source's read time-out
// (2 s here), as a lost connection; what follows fails at once instead of waiting again.
TEST_F(OwnServerTest, StatementOfAServerThatStopsAnsweringEndsAsLost) {
  TODBC odbc(hooks);
  ASSERT_TRUE(odbc.Connect("", server.user, server.password, "corvanta", true, "MariaDB Unicode", ServerText(2)));
  TODBCStatement s(odbc, false, false);
  ASSERT_TRUE(s.DoSQL("insert into BidStatus (bid_link) values ('BID0000000001')"));
  Pause();
  Watchdog watchdog(std::chrono::seconds(30), [this] { Resume(); });
  messages = 0;
  auto start = Clock::now();
  EXPECT_FALSE(s.DoSQL("insert into BidStatus (bid_link) values ('BID0000000002')"));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));
  EXPECT_GE(messages, 20) << "the window is served while the statement waits";
  std::string text;
  ASSERT_TRUE(s.GetErrorText(1, text));
  EXPECT_TRUE(odbc.ConnectionLost()) << text;

  start = Clock::now();
  EXPECT_FALSE(s.DoSQL("select 1 from dual"));
  EXPECT_FALSE(odbc.EndTransaction(true));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}
