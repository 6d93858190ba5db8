/*
 * Checks how result columns are classified, named and read back as text or integers. The first two
 * tests call the type mapping and the column list without a database. The fixture's tests run once
 * per backend against a vals table that SetUp creates with two rows, and Binds() picks the
 * expected value where bound buffers and SQLGetData differ. The last test draws from a sequence
 * and uses MariaDB alone.
 */
#include "odbc/ResultColumns.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include "odbc/ODBCStatement.h"
#include "testsupport/OdbcBackends.h"

using namespace corvanta;
using namespace corvanta::test;

TEST(ColumnKindOfType, KindsAndSizes) {
  struct Case {
    SQLSMALLINT type;
    TColumnKind kind;
    // False where the call must set the size to 0. The kind alone does not tell: SQL_UNKNOWN_TYPE
    // and SQL_GUID both give ckUnknown, but the first leaves 17 and the second gives 0.
    bool keepsSize;
  };
  const Case cases[] = {
      {SQL_UNKNOWN_TYPE, ckUnknown, true},   {SQL_CHAR, ckString, true},
      {SQL_VARCHAR, ckString, true},         {SQL_WCHAR, ckString, true},
      {SQL_WVARCHAR, ckString, true},        {SQL_VARBINARY, ckString, true},
      {SQL_LONGVARBINARY, ckString, true},   {SQL_BINARY, ckUnknown, false},
      {SQL_GUID, ckUnknown, false},          {SQL_INTERVAL_DAY, ckUnknown, false},
      {SQL_INTEGER, ckInteger, true},        {SQL_SMALLINT, ckInteger, true},
      {SQL_TINYINT, ckInteger, true},        {SQL_BIGINT, ckInteger, true},
      {SQL_NUMERIC, ckFloat, true},          {SQL_DECIMAL, ckFloat, true},
      {SQL_FLOAT, ckFloat, true},            {SQL_REAL, ckFloat, true},
      {SQL_DOUBLE, ckFloat, true},           {SQL_BIT, ckBoolean, true},
      {SQL_TYPE_DATE, ckDate, true},         {SQL_TIME, ckTime, true},
      {SQL_TYPE_TIME, ckTime, true},         {SQL_DATE, ckDateTime, true},  // ODBC 2's 9
      {SQL_TIMESTAMP, ckDateTime, true},     {SQL_TYPE_TIMESTAMP, ckDateTime, true},
      {SQL_LONGVARCHAR, ckLongText, true},   {SQL_WLONGVARCHAR, ckLongText, true},
  };
  for (const Case& c : cases) {
    // The size is passed by reference and may be changed, so it starts afresh for each case. Any
    // value but 0 would do, as a reset must show.
    std::int32_t size = 17;
    EXPECT_EQ(ColumnKindOfType(c.type, size), c.kind) << c.type;
    EXPECT_EQ(size, c.keepsSize ? 17 : 0) << c.type;
  }
}

TEST(TColInfoList, NamesUpperCasedAndCut) {
  TColInfoList list;
  // AddColumn returns the index of the new column, so the second call gives 1.
  EXPECT_EQ(list.AddColumn("bid_Link", ckString, 13), 0);
  // Two characters more than the 128 that are kept.
  const std::string longName(130, 'n');
  EXPECT_EQ(list.AddColumn(longName, ckInteger, 11), 1);
  EXPECT_EQ(list[0].Name, "BID_LINK");
  EXPECT_EQ(list[1].Name, std::string(128, 'N'));
  EXPECT_EQ(list[1].DataLen, 0);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// The same reading rules through both paths: SQLGetData (MariaDB) and bound buffers (SQLite).
class ResultColumnsTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    backend = MakeOdbcBackend(GetParam());
    odbc = backend->Connect();
    ASSERT_TRUE(odbc->Connected());
    // Binds() asks the backend, not the connection. If the two disagreed, the expectations below
    // would be chosen for the wrong path.
    ASSERT_EQ(odbc->BindColumns(), backend->BindsColumns());
    TODBCStatement setup(*odbc, false, false);
    // Neither insert names the column gone, so it is NULL in both rows. The blanks around "one"
    // are there to be trimmed on reading.
    ASSERT_TRUE(setup.DoSQL("create table vals (id integer, txt varchar(8), num numeric(5,1), memo " +
                            std::string(GetParam() == "MariaDB" ? "clob" : "longvarchar") + ", gone varchar(10))"));
    ASSERT_TRUE(setup.DoSQL("insert into vals (id, txt, num, memo) values (1, '  one ', 12.5, '" +
                            std::string(3000, 'm') + "')"));
    ASSERT_TRUE(setup.DoSQL("insert into vals (id, txt, num, memo) values (2, 'two', -3.5, 'x')"));
  }
  bool Binds() const { return backend->BindsColumns(); }

  // Declared before odbc: members are destroyed in reverse order, so the connection goes first and
  // the backend outlives it.
  std::unique_ptr<OdbcBackend> backend;
  std::unique_ptr<TODBC> odbc;
};

TEST_P(ResultColumnsTest, ValuesByNameCaseInsensitively) {
  TODBCStatement s(*odbc, true, false);
  EXPECT_EQ(s.BindColumns(), Binds());
  // DoSQL already stands on the first row, as the reads below come before any dbSkip. The id is
  // selected twice to get two columns named ID, at 0 and 5.
  ASSERT_TRUE(s.DoSQL("select id, txt as Label, num, memo, gone, id as ID from vals order by id"));
  EXPECT_EQ(s.Columns().Count(), 6);
  EXPECT_EQ(s.Columns()[1].Name, "LABEL");
  EXPECT_EQ(s.ColumnIndex("label"), 1);
  EXPECT_EQ(s.ColumnIndex("ID"), 0) << "of two columns of the same name the first";
  EXPECT_EQ(s.ColumnIndex("nothing"), -1);
  EXPECT_EQ(s.ColumnKind(0), ckInteger);
  EXPECT_EQ(s.ColumnKind(1), ckString);
  EXPECT_EQ(s.ColumnKind(2), ckFloat);
  // MariaDB reports a clob as long text; SQLite reports its texts as SQL_CHAR of 65536.
  EXPECT_EQ(s.ColumnKind(3), Binds() ? ckString : ckLongText);
  // Indexes outside 0 to 5 are answered with ckUnknown, -1 or an empty text instead of an error.
  EXPECT_EQ(s.ColumnKind(-1), ckUnknown);
  EXPECT_EQ(s.ColumnSize(6), -1);
  EXPECT_EQ(s.GetString(6), "");

  // Each value is read once per row: a driver may answer a second read with no data.
  EXPECT_EQ(s.FieldAsInteger("id"), 1);
  EXPECT_EQ(s.FieldAsString("label"), "one") << "trimmed";
  // Bound, "12.5" is no whole number; through SQLGetData the driver drops the fraction.
  EXPECT_EQ(s.FieldAsInteger("num"), Binds() ? 0 : 12);
  EXPECT_EQ(s.FieldAsString("memo"), std::string(3000, 'm')) << "long texts are read whole";
  EXPECT_EQ(s.FieldAsString("gone"), "") << "NULL";
  EXPECT_EQ(s.FieldAsInteger("gone"), 0);
  EXPECT_EQ(s.FieldAsString("unknown"), "");
  EXPECT_EQ(s.FieldAsInteger("unknown"), 0);

  ASSERT_TRUE(s.dbSkip(fdNext));
  EXPECT_EQ(s.FieldAsString("label"), "two");
  EXPECT_EQ(s.FieldAsString("num"), "-3.5");
  EXPECT_EQ(s.FieldAsString("memo"), "x");
  EXPECT_FALSE(s.dbSkip(fdNext));
  // Past the last row the values read empty; those of row 2 must not linger.
  for (const char* name : {"id", "label", "num", "memo"}) EXPECT_EQ(s.FieldAsString(name), "") << name;
}

TEST_P(ResultColumnsTest, ASecondReadOfTheSameValue) {
  TODBCStatement s(*odbc, true, false);
  ASSERT_TRUE(s.DoSQL("select txt, id from vals order by id"));
  EXPECT_EQ(s.FieldAsString("txt"), "one");
  // A bound buffer gives the value as often as it is read; MariaDB's static cursor cannot
  // refresh the row, so its second read finds no data.
  EXPECT_EQ(s.FieldAsString("txt"), Binds() ? "one" : "");
  EXPECT_EQ(s.FieldAsInteger("id"), 1);
  EXPECT_EQ(s.FieldAsInteger("id"), Binds() ? 1 : 0);
}

TEST_P(ResultColumnsTest, NullAfterAValueReadsEmpty) {
  TODBCStatement s(*odbc, true, false);
  // The union puts a value and a NULL into the same column on successive rows. The column is named
  // after the first select, so "txt" finds both.
  ASSERT_TRUE(s.DoSQL("select txt from vals where id = 1 union all select gone from vals where id = 2"));
  EXPECT_EQ(s.FieldAsString("txt"), "one");
  ASSERT_TRUE(s.dbSkip(fdNext));
  EXPECT_EQ(s.FieldAsString("txt"), "") << "not the previous row's value";
}

TEST_P(ResultColumnsTest, BoundBuffersAreSizedFromTheDescription) {
  TODBCStatement s(*odbc, true, false);
  ASSERT_TRUE(s.DoSQL("select id, txt, memo from vals order by id"));
  if (!Binds()) {
    EXPECT_TRUE(s.Buffers().empty());
    return;
  }
  ASSERT_EQ(s.Buffers().size(), 3u);
  const TColInfo& id = s.Columns()[0];
  // The size is the column's size plus 2, as for the texts below, and 20 more for a number.
  EXPECT_EQ(s.Buffers()[0].size(), static_cast<std::size_t>(id.Size + 22)) << "numbers get 20 more";
  // AddColumn leaves DataLen at 0, so the 1 can only come from the fetch.
  EXPECT_EQ(id.DataLen, 1) << "the fetch wrote the length of \"1\" into the record's cell";
  EXPECT_EQ(s.Buffers()[1].size(), static_cast<std::size_t>(s.Columns()[1].Size + 2));
  // 65536 + 2.
  EXPECT_EQ(s.Buffers()[2].size(), 65538u);
  // A bound value longer than the column's display size is cut to it.
  TODBCStatement w(*odbc, false, false);
  // SQLite does not enforce the 8 of varchar(8), so all twelve characters are stored. The expected
  // text is cut by the size the column reports: 8 would give "abcdefgh", and 12 or more the whole
  // text.
  ASSERT_TRUE(w.DoSQL("insert into vals (id, txt) values (3, 'abcdefghijkl')"));
  ASSERT_TRUE(s.DoSQL("select txt from vals where id = 3"));
  EXPECT_EQ(s.FieldAsString("txt"), std::string("abcdefghijkl").substr(0, static_cast<std::size_t>(s.ColumnSize(0))));
}

// Texts are single-byte (Windows-1252) end to end: a bid's "Qu\xe9bec" goes in and comes back
// as the same bytes.
TEST_P(ResultColumnsTest, SingleByteTextsTravelUnchanged) {
  // The literal is split because a hex escape takes in every hex digit that follows, and b, e and
  // c are hex digits.
  const std::string city = "Qu\xe9" "bec";
  TODBCStatement w(*odbc, false, false);
  ASSERT_TRUE(w.DoSQL("insert into vals (id, txt) values (4, '" + city + "')"));
  TODBCStatement s(*odbc, true, false);
  ASSERT_TRUE(s.DoSQL("select txt from vals where id = 4"));
  EXPECT_EQ(s.FieldAsString("txt"), city);
}

TEST_P(ResultColumnsTest, DescribeColOption) {
  // Set on the connection before the statement is made. Names, kinds and values must come out as
  // they do without it.
  odbc->FUseDescribeCol = true;
  TODBCStatement s(*odbc, true, false);
  ASSERT_TRUE(s.DoSQL("select id, txt as Label from vals order by id"));
  EXPECT_EQ(s.Columns()[1].Name, "LABEL");
  EXPECT_EQ(s.ColumnKind(0), ckInteger);
  EXPECT_EQ(s.FieldAsString("label"), "one");
}

// The backend's name becomes part of the test's name, so it must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Drivers, ResultColumnsTest, ::testing::ValuesIn(OdbcBackendNames()),
                         [](const auto& info) { return info.param; });

TEST(ResultColumnsMariaDb, ASequenceValueIsFoundByTheEndOfItsLabel) {
  auto backend = MakeOdbcBackend("MariaDB");
  auto odbc = backend->Connect();
  TODBCStatement s(*odbc, true, false);
  // The 1 and 2 expected below need a sequence that nobody has drawn from yet. It is not created
  // here, so the backend must bring it.
  ASSERT_TRUE(s.DoSQL("select bid_sequence.nextval from dual"));
  EXPECT_EQ(s.Columns()[0].Name, "BID_SEQUENCE.NEXTVAL");
  EXPECT_EQ(s.FieldAsInteger("nextval"), 1);
  ASSERT_TRUE(s.DoSQL("select bid_sequence.nextval from dual"));
  EXPECT_EQ(s.FieldAsInteger("NEXTVAL"), 2);
  // "xtval" ends the label too, but does not start right after the dot. The 0 is what an unknown
  // column gives.
  EXPECT_EQ(s.FieldAsInteger("xtval"), 0) << "only a whole name after the dot";
}
