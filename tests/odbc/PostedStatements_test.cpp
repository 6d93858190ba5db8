// Statements posted ahead of their results: they run in order, a failure keeps its own
// diagnostics and stops what follows until it has been looked at, and nothing whose result
// was not taken is ever committed.
#include <gtest/gtest.h>

#include "odbc/ODBCStatement.h"
#include "testsupport/MariaDb.h"

using namespace corvanta;
using namespace corvanta::test;

namespace {

class PostedStatements : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db.Admin("create table vals (id integer primary key, txt varchar2(20))"));
    odbc = db.Connect(true);
    ASSERT_TRUE(odbc);
  }
  static std::string Insert(int id) {
    return "insert into vals (id, txt) values (" + std::to_string(id) + ", 'v" + std::to_string(id) + "')";
  }
  // What another connection sees once this one has ended its transaction.
  std::string Committed() {
    auto other = db.Connect(false);
    return QueryValue(*other, "select count(*) from vals");
  }
  TestDatabase db;
  std::unique_ptr<TODBC> odbc;
};

}  // namespace

TEST_F(PostedStatements, ResultsComeInOrderAndAFailureKeepsItsOwnDiagnostics) {
  TODBCStatement s(*odbc, false, false);
  // The 4th repeats the 1st's key; the ones behind it succeed and would clear its diagnostics.
  const int ids[] = {1, 2, 3, 1, 5, 6, 7, 8};
  for (int id : ids) ASSERT_TRUE(s.Post(Insert(id)));
  EXPECT_EQ(s.PostedCount(), std::size(ids));
  std::string text;
  for (std::size_t i = 0; i < std::size(ids); ++i) {
    const bool ok = s.TakePosted(text);
    EXPECT_EQ(text, Insert(ids[i]));
    EXPECT_EQ(ok, i != 3) << i;
    if (i == 3) {
      std::string diagnostic;
      ASSERT_TRUE(s.GetErrorText(1, diagnostic));
      EXPECT_NE(diagnostic.find("Duplicate entry '1'"), std::string::npos) << diagnostic;
      EXPECT_NE(diagnostic.find("State:  23000"), std::string::npos) << diagnostic;
      EXPECT_EQ(s.TransactionLoss(), TTransactionLoss::kNone);
    }
  }
  EXPECT_EQ(s.PostedCount(), 0u);
  EXPECT_FALSE(s.TakePosted(text)) << "nothing is left to take";
  EXPECT_TRUE(odbc->EndTransaction(true));
  EXPECT_EQ(Committed(), "7");
}

TEST_F(PostedStatements, WhatIsDroppedBehindAFailureNeverRuns) {
  TODBCStatement s(*odbc, false, false);
  for (int id : {1, 2, 2, 4, 5}) ASSERT_TRUE(s.Post(Insert(id)));
  std::string text;
  EXPECT_TRUE(s.TakePosted(text));
  EXPECT_TRUE(s.TakePosted(text));
  EXPECT_FALSE(s.TakePosted(text));
  s.DropPosted();
  EXPECT_EQ(s.PostedCount(), 0u);
  EXPECT_EQ(QueryValue(*odbc, "select count(*) from vals"), "2") << "rows 4 and 5 were never inserted";
  EXPECT_FALSE(odbc->EndTransaction(true)) << "dropped results were never seen";
  EXPECT_EQ(Committed(), "0");
  // The next transaction is not held against the last one.
  ASSERT_TRUE(s.DoSQL(Insert(9)));
  EXPECT_TRUE(odbc->EndTransaction(true));
  EXPECT_EQ(Committed(), "1");
}

TEST_F(PostedStatements, NothingWhoseResultWasNotTakenIsCommitted) {
  struct Case {
    const char* name;
    void (*end)(PostedStatements&, std::unique_ptr<TODBCStatement>&);
    bool committedReported;
  };
  const Case cases[] = {
      {"a commit", [](PostedStatements& t, auto&) { EXPECT_FALSE(t.odbc->EndTransaction(true)); }, false},
      {"the statement freed, then a commit",
       [](PostedStatements& t, auto& s) {
         s.reset();
         EXPECT_FALSE(t.odbc->EndTransaction(true));
       },
       false},
      {"a disconnect, which commits otherwise", [](PostedStatements& t, auto&) { t.odbc->Disconnect(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db.Admin("delete from vals"));
    odbc = db.Connect(true);
    auto s = std::make_unique<TODBCStatement>(*odbc, false, false);
    for (int id = 1; id <= 40; ++id) ASSERT_TRUE(s->Post(Insert(id)));
    c.end(*this, s);
    EXPECT_EQ(Committed(), "0");
  }
}

TEST_F(PostedStatements, AQueryRunsAtOnceAfterWhatWasPostedBeforeIt) {
  TODBCStatement s(*odbc, false, false);
  for (int id : {1, 2, 3}) ASSERT_TRUE(s.Post(Insert(id)));
  ASSERT_TRUE(s.Post("select count(*) as n from vals"));
  EXPECT_EQ(s.PostedCount(), 4u);
  std::string text;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.TakePosted(text)) << i;
  EXPECT_EQ(s.FieldAsString("n"), "3");
}

TEST_F(PostedStatements, TheQueueHoldsAtMostItsDepth) {
  TODBCStatement s(*odbc, false, false);
  for (std::size_t i = 0; i < TODBCStatement::kPostDepth; ++i) ASSERT_TRUE(s.Post(Insert(static_cast<int>(i))));
  EXPECT_FALSE(s.Post(Insert(1000))) << "a full queue takes nothing";
  s.WaitPosted(TODBCStatement::kPostDepth / 2);
  EXPECT_GE(s.PostedReady(), TODBCStatement::kPostDepth / 2);
  std::string text;
  while (s.PostedCount() > 0) EXPECT_TRUE(s.TakePosted(text));
  // Slots are reused: another full round goes through.
  for (std::size_t i = 0; i < TODBCStatement::kPostDepth; ++i)
    ASSERT_TRUE(s.Post(Insert(static_cast<int>(i + 100))));
  while (s.PostedCount() > 0) EXPECT_TRUE(s.TakePosted(text));
  EXPECT_TRUE(odbc->EndTransaction(true));
  EXPECT_EQ(Committed(), std::to_string(2 * TODBCStatement::kPostDepth));
}

TEST_F(PostedStatements, AnInsertPostedBehindAQueryRunsAsDoSqlWould) {
  TODBCStatement s(*odbc, false, false);
  ASSERT_TRUE(s.Post(Insert(1)));
  ASSERT_TRUE(s.Post("select id from vals"));
  // The query's cursor is closed before the insert behind it runs.
  ASSERT_TRUE(s.Post(Insert(2)));
  std::string text;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.TakePosted(text)) << text;
  EXPECT_TRUE(odbc->EndTransaction(true));
  EXPECT_EQ(Committed(), "2");
}

// Another statement's call gives up what the held failure kept, but not what it did to the
// transaction: a lock wait that timed out still shows when its result is taken.
TEST_F(PostedStatements, AnotherStatementFirstKeepsTheTransactionLossOfAHeldFailure) {
  auto locker = db.Connect(true);
  TODBCStatement lock(*locker, false, false);
  ASSERT_TRUE(lock.DoSQL(Insert(2)));
  TODBCStatement s(*odbc, false, false);
  ASSERT_TRUE(s.DoSQL("set session innodb_lock_wait_timeout = 1"));
  for (int id : {1, 2, 3}) ASSERT_TRUE(s.Post(Insert(id)));
  TODBCStatement other(*odbc, true, false);
  ASSERT_TRUE(other.DoSQL("select count(*) from vals"));
  std::string text;
  EXPECT_TRUE(s.TakePosted(text));
  EXPECT_FALSE(s.TakePosted(text)) << "the insert that waited for the lock";
  EXPECT_EQ(s.TransactionLoss(), TTransactionLoss::kRolledBack);
  EXPECT_NE(s.TransactionLossText().find("Lock wait timeout exceeded"), std::string::npos)
      << s.TransactionLossText();
  EXPECT_TRUE(s.TakePosted(text));
  EXPECT_TRUE(locker->EndTransaction(false));
}

// A cancel asked for by a handler ends the execution then running; the next one, posted or
// run at once, starts without it.
TEST_F(PostedStatements, ACancelOfAnEarlierExecutionStopsNoPostedOne) {
  bool cancel = false;
  TODBCStatement* running = nullptr;
  odbc = db.Connect(true, TODBCHooks{[&] {
    if (cancel && running) running->FCancel = true;
  }});
  ASSERT_TRUE(odbc);
  TODBCStatement s(*odbc, false, false);
  running = &s;
  cancel = true;
  EXPECT_FALSE(s.DoSQL("select sleep(20) as slept from dual"));
  cancel = false;
  ASSERT_TRUE(s.Post("insert into vals (id, txt) select 1, 'slow' from dual where sleep(0.2) = 0"));
  std::string text;
  EXPECT_TRUE(s.TakePosted(text));
  EXPECT_TRUE(odbc->EndTransaction(true));
  EXPECT_EQ(Committed(), "1");
}
