/*
 * Checks what a statement or connection tells the outside: error texts, slow-call lines, and the
 * message passes made while a statement runs. The fixture's hooks stand in for the window,
 * collecting dialog texts and passing each message call to a function the test may set. Log output
 * is read back from a file in a temporary folder. The timing tests use wide bounds, because the
 * passes follow the clock.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "odbc/ODBCStatement.h"
#include "support/MessLog.h"
#include "testsupport/MariaDb.h"
#include "testsupport/TempDir.h"

using namespace corvanta;
using namespace corvanta::test;

namespace {

// Returns the text of each log line after its first 24 characters, so a line of 30 yields 6. Lines
// of 24 or fewer, and those starting with a dot, are dropped. A last line without a line break is
// still read, since the search then gives npos and substr runs to the end.
std::vector<std::string> LogTexts(const std::string& path) {
  std::vector<std::string> texts;
  const std::string data = ReadFile(path);
  for (std::size_t pos = 0; pos < data.size();) {
    const auto end = data.find("\r\n", pos);
    const std::string line = data.substr(pos, end - pos);
    if (line.size() > 24 && line[0] != '.') texts.push_back(line.substr(24));  // not the header
    pos = end == std::string::npos ? data.size() : end + 2;
  }
  return texts;
}

}  // namespace

class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the tests may use odbc without
    // checking it.
    ASSERT_TRUE(db.ok());
    odbc = db.Connect(true, hooks);
  }
  // What the window would do: count or script the message passes, record the dialogs.
  std::function<void()> onMessages;
  std::vector<std::string> dialogs;
  // The hook looks at onMessages on every call, so a test can set or clear it after connecting.
  // The check is needed because calling an empty std::function throws. Members are destroyed in
  // reverse order, so odbc goes before the database and the hooks it was given.
  const TODBCHooks hooks{[this] {
                           if (onMessages) onMessages();
                         },
                         [this](const std::string& text) { dialogs.push_back(text); }};
  TestDatabase db;
  std::unique_ptr<TODBC> odbc;
  TempDir dir;
};

TEST_F(DiagnosticsTest, MessageThenStateWithTwoBlanks) {
  TODBCStatement s(*odbc, false, false);
  // Old text shows that GetErrorText empties its output even when it finds no record.
  std::string text = "stale";
  ASSERT_TRUE(s.DoSQL("select 1 from dual"));
  EXPECT_FALSE(s.GetErrorText(1, text)) << "no record after a success";
  EXPECT_EQ(text, "");

  EXPECT_FALSE(s.DoSQL("insert into NoSuchTable values (1)"));
  ASSERT_TRUE(s.GetErrorText(1, text));
  EXPECT_TRUE(text.ends_with(". State:  42S02")) << text;
  EXPECT_NE(text.find("nosuchtable"), std::string::npos) << text;
  std::string message, state;
  EXPECT_TRUE(SQLSucceeded(s.GetDiag(1, message, state)));
  EXPECT_EQ(text, message + ". State:  " + state);
  // Records count from 1, and this failure left just one.
  EXPECT_FALSE(s.GetErrorText(2, text));
  EXPECT_FALSE(odbc->ConnectionLost());
}

TEST_F(DiagnosticsTest, ReportedToTheLogOrTheDialogOnlyWhenAsked) {
  TODBCStatement s(*odbc, false, false);
  s.CheckError(SQL_ERROR);
  EXPECT_FALSE(s.DoSQL("insert into NoSuchTable values (1)"));
  s.CheckError(SQL_ERROR);
  EXPECT_TRUE(dialogs.empty()) << "reporting is off by default";

  odbc->FReportErrors = true;
  // Success with information is not an error, so nothing is shown even with reporting on.
  s.CheckError(SQL_SUCCESS_WITH_INFO);
  EXPECT_TRUE(dialogs.empty());
  s.CheckError(SQL_ERROR);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(dialogs[0].starts_with("Stmt Error: ")) << dialogs[0];
  EXPECT_TRUE(dialogs[0].ends_with(". State:  42S02")) << dialogs[0];

  TMessLog log(dir / "odbc.log", std::string(), false, false, false, true);
  odbc->FLog = &log;
  s.CheckError(SQL_ERROR);
  // Once a log is set the error goes there instead, so the number of dialogs stays at one.
  EXPECT_EQ(dialogs.size(), 1u);
  const auto texts = LogTexts(dir / "odbc.log");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ("Stmt Error: " + texts[0], dialogs[0]);
}

TEST_F(DiagnosticsTest, ConnectionErrorsReportedWithTheirOwnCaption) {
  TODBC refused(hooks);
  refused.FReportErrors = true;
  EXPECT_FALSE(refused.Connect(db.Dsn(), db.User(), "wrong", "", true, "", ""));
  ASSERT_FALSE(dialogs.empty());
  EXPECT_TRUE(dialogs[0].starts_with("ODBC Error: ")) << dialogs[0];
  // Every dialog is searched, as one failed Connect may report more than once.
  for (const std::string& d : dialogs) EXPECT_EQ(d.find("wrong"), std::string::npos) << "no password shown: " << d;
}

TEST_F(DiagnosticsTest, SlowCallLine) {
  TMessLog log(dir / "slow.log", std::string(), false, false, false, true);
  TODBCStatement s(*odbc, false, false);
  const std::string sql = "select bid_sequence.nextval from dual";
  // Neither a log nor a limit is set yet, so this call writes nothing.
  s.LogTime(2125, "DoSQL", sql);
  odbc->FLog = &log;
  s.LogTime(2125, "DoSQL", sql);  // no limit set
  odbc->FTimeLimit = 2125;
  s.LogTime(2124, "DoSQL", sql);
  s.LogTime(2125, "DoSQL", sql);  // equal to the limit
  // This count fits an unsigned 32-bit number but not a signed one; as milliseconds it must print
  // as 4000000.000 seconds.
  s.LogTime(4000000000u, "dbSkip", "x");
  EXPECT_EQ(LogTexts(dir / "slow.log"),
            (std::vector<std::string>{"*** TIMEOVR *** #00: 2.125 secs 'DoSQL'  " + sql,
                                      "*** TIMEOVR *** #00: 4000000.000 secs 'dbSkip'  x"}));
}

TEST_F(DiagnosticsTest, MessagesAreHandledWhileAStatementRuns) {
  int calls = 0;
  onMessages = [&] { ++calls; };
  TODBCStatement s(*odbc, false, false);
  ASSERT_TRUE(s.DoSQL("select sleep(0.3) as slept from dual"));
  EXPECT_EQ(s.FieldAsInteger("slept"), 0);
  // At least one pass per 20 ms of waiting.
  EXPECT_GE(calls, 5);
  EXPECT_LE(calls, 40);
}

// Statements that each end before a message pass is due still let the window in at its
// interval, and pay for a pass only that often, not once per statement.
TEST_F(DiagnosticsTest, ARunOfFastStatementsIsServedByTheClock) {
  int calls = 0;
  onMessages = [&] { ++calls; };
  TODBCStatement s(*odbc, false, false);
  const auto start = std::chrono::steady_clock::now();
  int statements = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(400)) {
    ASSERT_TRUE(s.DoSQL("insert into BidStatus (bid_link) values ('BID0000000001')"));
    ++statements;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // For a run of 400 ms this asks for at least 10 calls and at most 22, however many statements
  // were run.
  EXPECT_GE(calls, ms.count() / 40) << statements << " statements in " << ms.count() << " ms";
  EXPECT_LE(calls, ms.count() / 20 + 2) << statements << " statements in " << ms.count() << " ms";
}

TEST_F(DiagnosticsTest, AHandlerCanCancelTheRunningStatement) {
  TODBCStatement s(*odbc, false, false);
  int calls = 0;
  onMessages = [&] {
    // Cancels from inside the third pass, while DoSQL is still waiting on the server.
    if (++calls == 3) s.FCancel = true;
  };
  const auto start = std::chrono::steady_clock::now();
  s.DoSQL("select sleep(20) as slept from dual");
  // The statement would sleep for 20 seconds, so ending within 15 shows that it was cut short. The
  // result of DoSQL is left unchecked.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  // The request is cleared when the next execution starts, which then runs to its end.
  onMessages = nullptr;
  EXPECT_TRUE(s.DoSQL("select 7 as n from dual"));
  EXPECT_FALSE(s.FCancel);
  EXPECT_EQ(s.FieldAsInteger("n"), 7);
}
