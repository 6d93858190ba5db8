/*
 * Checks how a statement runs SQL and moves through its rows: first the two text helpers alone,
 * then DoSQL and dbSkip against MariaDB and, for changes that touch no row, SQLite. DoSQLTest
 * gives each test a table of its own with rows 1/'one' and 2/'two' and an open connection on which
 * the test builds its statements. DoSQL fetches the first row of a query itself, so the field
 * getters can be read right after it and dbSkip moves on from there. Cursor type and capabilities
 * are settled when a statement is constructed, so settings of the connection that influence them
 * must come first.
 */
#include <gtest/gtest.h>

#include "odbc/ODBCStatement.h"
#include "odbc/SqlWords.h"
#include "testsupport/MariaDb.h"
#include "testsupport/OdbcBackends.h"

using namespace corvanta;
using namespace corvanta::test;

// Each single blank ends a word and a comma does not, so the blank in "a, b" shifts the count:
// SELECT / a, / b gives "b", while "a,b" leaves INTO third.
TEST(ThirdWord, CountsOnlyAWordFollowedByABlank) {
  struct Case {
    std::string sql, expected;
  };
  const Case cases[] = {
      {"SELECT * INTO t FROM s", "INTO"},
      {"SELECT a,b INTO x FROM y", "INTO"},
      {"SELECT a, b INTO x", "b"},
      {"SELECT x INTO", ""},        // no blank after the third word
      {"SELECT  INTO x", "INTO"},   // two blanks delimit an empty word
      {"SELECT x  INTO y", ""},     // ... which can be the third
      {"select", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ThirdWord(c.sql), c.expected) << c.sql;
}

// The cut to six characters comes before the trimming: " select x" is cut to " selec" and ends as
// "SELEC", so a leading blank or newline costs the verb its last letter. A short verb keeps what
// follows it, as in "DROP T".
TEST(SqlVerb, FirstSixCharactersUpperCasedThenTrimmed) {
  EXPECT_EQ(SqlVerb("select x from dual"), "SELECT");
  EXPECT_EQ(SqlVerb(" select x"), "SELEC");
  EXPECT_EQ(SqlVerb("\nSELECT"), "SELEC");
  EXPECT_EQ(SqlVerb("Update t set a=1"), "UPDATE");
  EXPECT_EQ(SqlVerb("drop t"), "DROP T");
  EXPECT_EQ(SqlVerb("drop"), "DROP");
}

class DoSQLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    odbc = db.Connect(true);
    ASSERT_TRUE(db.Admin("create table vals (id integer, txt varchar2(20)); insert into vals values (1, 'one'), (2, 'two')"));
  }
  TestDatabase db;
  // Declared after db and therefore destroyed before it, so the connection is gone before the
  // database object it came from.
  std::unique_ptr<TODBC> odbc;
};

TEST_F(DoSQLTest, VerbDecidesWhetherTheFirstRowIsFetched) {
  // One statement serves all the cases, so an empty firstTxt after a case that read "one" or "two"
  // also proves that the old row was discarded.
  TODBCStatement s(*odbc, false, false);
  struct Case {
    std::string sql;
    bool forceFetch;
    // Where a row is fetched, true means that one was found; elsewhere it means only that the
    // execution succeeded, which is why an update matching no row still expects true.
    bool expected;
    std::string firstTxt;  // the current row's txt afterwards
  };
  // The "with" queries start with no SELECT verb, so they need forceFetch to have their first row
  // read.
  const Case cases[] = {
      {"select txt from vals order by id", false, true, "one"},
      {"select txt from vals where id = 9", false, false, ""},  // no row
      {" select txt from vals order by id", false, true, ""},   // leading blank: no query, no fetch
      {"\nSELECT txt from vals order by id", false, true, ""},
      {"SELECT 1 INTO @x FROM dual", false, true, ""},          // third word INTO: no fetch
      {"SELECT 1, 2 INTO @a, @b FROM dual", false, false, ""},  // third word "2": fetched, no result set
      {"update vals set txt = 'uno' where id = 1", false, true, ""},
      {"update vals set txt = 'x' where id = 99", false, true, ""},
      {"with q as (select txt from vals where id = 2) select txt from q", true, true, "two"},
      {"with q as (select txt from vals where id = 9) select txt from q", true, false, ""},
      {"select from nowhere", false, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.DoSQL(c.sql, c.forceFetch), c.expected) << c.sql;
    EXPECT_EQ(s.FieldAsString("txt"), c.firstTxt) << c.sql;
    // The text is kept exactly as passed, leading blank included, and also when the statement
    // failed, as the last case does.
    EXPECT_EQ(s.LastSQL(), c.sql);
  }
}

TEST_F(DoSQLTest, EmptySelectCountsAsSuccessWhenTheConnectionSaysSo) {
  TODBCStatement s(*odbc, true, false);
  EXPECT_FALSE(s.DoSQL("select txt from vals where id = 9"));
  // Set after the statement was built, so the flag must be looked up at each DoSQL and not copied
  // at construction.
  odbc->FEmptySelectOK = true;
  EXPECT_TRUE(s.DoSQL("select txt from vals where id = 9"));
  EXPECT_EQ(s.Columns().Count(), 1);
  // The flag excuses only a missing row; a statement that the server rejects still fails.
  EXPECT_FALSE(s.DoSQL("select bad syntax from"));
}

TEST_F(DoSQLTest, LaterRowsAndTheEndOfTheRows) {
  TODBCStatement s(*odbc, true, false);
  ASSERT_TRUE(s.DoSQL("select id, txt from vals order by id"));
  EXPECT_EQ(s.FieldAsString("txt"), "one");
  // DoSQL already stands on row 1, so the first skip reaches id 2 and the second finds nothing.
  EXPECT_TRUE(s.dbSkip(fdNext, 1));
  EXPECT_EQ(s.FieldAsInteger("id"), 2);
  EXPECT_FALSE(s.dbSkip(fdNext, 1));
  EXPECT_EQ(s.FieldAsString("txt"), "") << "after the last row every value is empty";
  EXPECT_EQ(s.FieldAsInteger("id"), 0);
  EXPECT_EQ(s.Columns().Count(), 2) << "the description stays after the last row";
}

TEST_F(DoSQLTest, CursorNegotiation) {
  TODBCStatement lookup(*odbc, true, false);
  TODBCStatement writer(*odbc, false, false);
  TODBCStatement plain(*odbc, false, true);
  // Starts at 0, which is not the value of SQL_CONCUR_READ_ONLY, so a call that wrote nothing
  // would fail the check. The driver is asked directly, to see what it really granted.
  SQLULEN concurrency = 0;
  ODBCEntryPoints.SQLGetStmtAttr(lookup.Handle(), SQL_ATTR_CONCURRENCY, &concurrency, SQL_IS_INTEGER, nullptr);
  EXPECT_EQ(concurrency, static_cast<SQLULEN>(SQL_CONCUR_READ_ONLY));
  // MariaDB answers the dynamic-cursor request with a static cursor: scrolls, never refreshes.
  SQLULEN type = 0;
  ODBCEntryPoints.SQLGetStmtAttr(writer.Handle(), SQL_ATTR_CURSOR_TYPE, &type, SQL_IS_INTEGER, nullptr);
  EXPECT_EQ(type, static_cast<SQLULEN>(SQL_CURSOR_STATIC));
  EXPECT_TRUE(writer.CanAbsolute());
  EXPECT_TRUE(writer.CanRelative());
  EXPECT_FALSE(writer.CanRefresh());
  EXPECT_FALSE(writer.ForwardOnly());

  // The ids equal the row positions, so the moves below can be followed by number: last 2, prior
  // 1, absolute 2, relative -1 back to 1.
  ASSERT_TRUE(writer.DoSQL("select id from vals order by id"));
  EXPECT_TRUE(writer.dbSkip(fdLast));
  EXPECT_EQ(writer.FieldAsInteger("id"), 2);
  EXPECT_TRUE(writer.dbSkip(fdPrior));
  EXPECT_EQ(writer.FieldAsInteger("id"), 1);
  EXPECT_TRUE(writer.dbSkip(fdAbsolute, 2));
  EXPECT_EQ(writer.FieldAsInteger("id"), 2);
  EXPECT_TRUE(writer.dbSkip(fdRelative, -1));
  EXPECT_EQ(writer.FieldAsInteger("id"), 1);
  EXPECT_FALSE(writer.dbSkip(static_cast<TFetchDirection>(6)));

  // A plain statement knows no capabilities: only fdNext fetches.
  EXPECT_FALSE(plain.ForwardOnly());
  ASSERT_TRUE(plain.DoSQL("select id from vals order by id"));
  for (TFetchDirection d : {fdFirst, fdLast, fdPrior, fdAbsolute, fdRelative}) EXPECT_FALSE(plain.dbSkip(d, 1)) << int(d);
  EXPECT_TRUE(plain.dbSkip(fdNext));
  // The five refused moves must leave the position alone: from row 1 the next row is still id 2.
  EXPECT_EQ(plain.FieldAsInteger("id"), 2);
}

TEST_F(DoSQLTest, MySQLGivesUpAStaticCursorForAForwardOnlyOne) {
  // Has to precede the statement, whose constructor picks the cursor by driver kind.
  odbc->DetectDriverKind("MySQL");  // MariaDB speaks its dialect; the name just does not say so
  TODBCStatement s(*odbc, false, false);
  // SQL_CURSOR_FORWARD_ONLY is 0, so a start value of 0 would pass even if the driver wrote
  // nothing.
  SQLULEN type = 99;
  ODBCEntryPoints.SQLGetStmtAttr(s.Handle(), SQL_ATTR_CURSOR_TYPE, &type, SQL_IS_INTEGER, nullptr);
  EXPECT_EQ(type, static_cast<SQLULEN>(SQL_CURSOR_FORWARD_ONLY));
  // The capabilities are those the driver reports for the cursor type it ended with.
  SQLUINTEGER mask = 0;
  ODBCEntryPoints.SQLGetInfo(odbc->Conn(), SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, &mask, sizeof mask, nullptr);
  EXPECT_EQ(s.CanRefresh(), (mask & SQL_CA1_POS_REFRESH) != 0);
  EXPECT_EQ(s.CanAbsolute(), (mask & SQL_CA1_ABSOLUTE) != 0);
  ASSERT_TRUE(s.DoSQL("select txt from vals order by id"));
  EXPECT_EQ(s.FieldAsString("txt"), "one");
}

// The connection lists plain pointers and owns none of the statements. A destroyed statement
// leaves a null in its slot, so the others keep their positions: {a, b, c} becomes {a, null, c},
// then {a, d, c}, and at last {null, d, null}, with even the trailing null kept.
TEST_F(DoSQLTest, RegistryReusesTheFirstEmptySlotAndNeverShrinks) {
  auto a = std::make_unique<TODBCStatement>(*odbc, false, false);
  auto b = std::make_unique<TODBCStatement>(*odbc, false, false);
  auto c = std::make_unique<TODBCStatement>(*odbc, false, false);
  ASSERT_EQ(odbc->Statements(), (std::vector<TODBCStatement*>{a.get(), b.get(), c.get()}));
  b.reset();
  EXPECT_EQ(odbc->Statements(), (std::vector<TODBCStatement*>{a.get(), nullptr, c.get()}));
  auto d = std::make_unique<TODBCStatement>(*odbc, true, false);
  EXPECT_EQ(odbc->Statements(), (std::vector<TODBCStatement*>{a.get(), d.get(), c.get()}));
  a.reset();
  c.reset();
  EXPECT_EQ(odbc->Statements(), (std::vector<TODBCStatement*>{nullptr, d.get(), nullptr}));

  // A statement without a handle is not registered, and fails.
  TODBC unconnected;
  TODBCStatement none(unconnected, false, false);
  EXPECT_FALSE(none.Allocated());
  EXPECT_TRUE(unconnected.Statements().empty());
  EXPECT_FALSE(none.DoSQL("select 1 from dual"));
  EXPECT_FALSE(none.dbSkip(fdNext));
  std::string text;
  EXPECT_FALSE(none.GetErrorText(1, text));
}

// SQLite answers an INSERT, DELETE or UPDATE that touches no row with SQL_NO_DATA.
TEST(DoSQLNoData, SuccessOnlyForInsertDeleteAndUpdate) {
  auto backend = MakeOdbcBackend("SQLite");
  auto odbc = backend->Connect();
  TODBCStatement s(*odbc, false, false);
  ASSERT_TRUE(s.DoSQL("create table nd (a integer)"));
  struct Case {
    std::string sql;
    bool expected;
  };
  // The table stays empty throughout, since the insert selects from nd itself, so no case depends
  // on the one before. With a leading blank or newline SqlVerb yields "UPDAT" or "DELET", and the
  // missing rows then count as a failure.
  const Case cases[] = {
      {"update nd set a = 1 where a = 2", true},
      {"DELETE from nd where a = 2", true},
      {"insert into nd select a from nd where a = 5", true},
      {" update nd set a = 1 where a = 2", false},  // not recognised as an UPDATE
      {"\ndelete from nd", false},
  };
  for (const Case& c : cases) EXPECT_EQ(s.DoSQL(c.sql), c.expected) << c.sql;
}
