// While a statement runs, the interface thread sleeps: in the window's event loop, which
// still handles every message that arrives, or, without a window, on the worker's signal.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <QTimer>
#include <chrono>
#include <tuple>

#include "odbc/ODBCStatement.h"
#include "rater/ProcessMessages.h"
#include "testsupport/MariaDb.h"
#include "testsupport/QtApp.h"

using namespace corvanta;
using namespace corvanta::test;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds ThreadCpu() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return milliseconds(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

milliseconds ProcessCpu() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  const auto ms = [](const timeval& v) { return v.tv_sec * 1000 + v.tv_usec / 1000; };
  return milliseconds(ms(u.ru_utime) + ms(u.ru_stime));
}

struct Spent {
  bool result = false;
  Clock::duration wall{};
  milliseconds thread{}, process{};
};

// Runs the statement (posted ahead of its result, or at once) and measures what it took.
Spent Measure(TODBCStatement& statement, const std::string& sql, bool posted = false) {
  Spent s;
  const auto wall = Clock::now();
  const auto thread = ThreadCpu();
  const auto process = ProcessCpu();
  std::string text;
  s.result = posted ? statement.Post(sql) && statement.TakePosted(text) : statement.DoSQL(sql);
  s.process = ProcessCpu() - process;
  s.thread = ThreadCpu() - thread;
  s.wall = Clock::now() - wall;
  return s;
}

class WaitTest : public ::testing::Test {
 protected:
  void Open(bool window) {
    ASSERT_TRUE(db.ok());
    EnsureQtApp();
    TODBCHooks hooks;
    if (window) {
      hooks.HandleMessages = &ProcessMessages;
      hooks.MessageWait = WindowMessageWait();
      ASSERT_TRUE(hooks.MessageWait);
    }
    odbc = db.Connect(true, hooks);
    ASSERT_TRUE(odbc);
  }
  TestDatabase db;
  std::unique_ptr<TODBC> odbc;
};

// In the window or without one; a statement run at once or posted.
class StatementWait : public WaitTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
 protected:
  void SetUp() override {
    Open(std::get<0>(GetParam()));
    ASSERT_TRUE(db.Admin("create table slow (a integer); insert into slow values (1)"));
  }
};

}  // namespace

// A second-long statement costs the waiting side next to no processor time (a wait that
// spun or polled would spend tens of milliseconds of it), and with a window every timer and
// posted message that arrives meanwhile is handled while the statement still runs.
TEST_P(StatementWait, ALongStatementSleepsAndTheWindowIsServed) {
  const auto [window, posted] = GetParam();
  TODBCStatement statement(*odbc, false, false);
  ASSERT_TRUE(statement.DoSQL("select 1 from dual"));

  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(50);
  bool closed = false;
  Clock::duration closedAfter{};
  const auto start = Clock::now();
  QTimer::singleShot(300, [&] {
    closed = true;
    closedAfter = Clock::now() - start;
  });

  const Spent s =
      posted ? Measure(statement, "update slow set a = sleep(1)", true) : Measure(statement, "select sleep(1) from dual");
  ticker.stop();
  EXPECT_TRUE(s.result);
  EXPECT_GE(s.wall, milliseconds(950));
  EXPECT_LT(s.thread, milliseconds(20)) << "the interface thread slept";
  EXPECT_LT(s.process, milliseconds(40)) << "no thread spun";
  if (window) {
    EXPECT_TRUE(closed) << "a message that arrived during the statement was handled during it";
    EXPECT_LT(closedAfter, s.wall);
    EXPECT_GE(ticks, 10);
  } else {
    EXPECT_FALSE(closed) << "nothing handles messages without a hook";
    ProcessEventsFor(400);
  }
  EXPECT_TRUE(closed);
}

// A message handler that asks for the running statement to be cancelled has it cancelled
// at once, not at the statement's end.
TEST_F(WaitTest, AHandlerCancelsTheRunningStatement) {
  ASSERT_NO_FATAL_FAILURE(Open(true));
  TODBCStatement statement(*odbc, false, false);
  QTimer::singleShot(200, [&] { statement.FCancel = true; });
  const Spent s = Measure(statement, "select sleep(20) from dual");
  EXPECT_LT(s.wall, std::chrono::seconds(10));
  // The same statement serves the next execution.
  EXPECT_TRUE(statement.DoSQL("select 1 from dual"));
  EXPECT_EQ(statement.FieldAsString("1"), "1");
}

INSTANTIATE_TEST_SUITE_P(WindowOrNone, StatementWait, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "InTheWindow" : "WithoutWindow") +
                                  (std::get<1>(info.param) ? "Posted" : "AtOnce");
                         });
