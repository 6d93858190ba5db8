// The export writes Oracle string literals (only quotes doubled); the stand-in database must
// read them as Oracle does, with a backslash as an ordinary character.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "odbc/ODBCStatement.h"
#include "odbc/sql.h"
#include "testsupport/MariaDb.h"
#include "testsupport/TempDir.h"

using namespace corvanta;
using namespace corvanta::test;

namespace {

std::string Hex(const std::string& bytes) {
  std::string out;
  char digits[3];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", c);
    out += digits;
  }
  return out;
}

// Every byte from 1 to 255, between brackets so that the builder's trimming keeps them all.
std::string EveryByte() {
  std::string s = "[";
  for (int c = 1; c <= 255; ++c) s += static_cast<char>(c);
  return s + "]";
}

class OracleLiteralsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db.Admin("create table literals (id integer primary key, v varchar(600), w varchar(600))"));
    odbc = db.Connect(true);
  }
  bool Run(const std::string& sql) {
    TODBCStatement writer(*odbc, false, false);
    return writer.DoSQL(sql);
  }
  // Each row's id and its two values in hexadecimal, as the mariadb client reads them.
  std::string ClientRows() {
    const std::string out = dir / "rows.txt";
    const int rc = RunProgram({"mariadb", "--no-defaults", "--socket=" + db.server().socket, "-u", "root", "-N", "-B",
                               "-e", "select id, hex(v), hex(w) from literals order by id", db.Name()},
                              "", out);
    EXPECT_EQ(rc, 0) << ReadFile(out);
    return ReadFile(out);
  }
  TestDatabase db;
  std::unique_ptr<TODBC> odbc;
  TempDir dir;
};

}  // namespace

TEST_F(OracleLiteralsTest, EveryByteSurvivesInsertAndUpdate) {
  struct Row {
    std::string v, w;
  };
  const std::vector<Row> rows = {
      {"C:\\new\\table", "plain"},
      {"ends in a backslash\\", "), (99, 'injected', 'x') --"},  // a swallowed quote makes this SQL
      {"\\", "\\\\"},
      {"O'Neil\\", "'\\"},                                          // quote and backslash at the end
      {"\\'", "it's \\'quoted\\' twice''"},
      {EveryByte(), "\\0\\n\\t\\Z\\%\\_"},
  };
  std::string expected;
  TSql sql(dkOracle);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    sql.Clear(false);
    sql.AddInteger("id", static_cast<int>(i + 1));
    sql.AddField("v", rows[i].v, true);
    sql.AddField("w", rows[i].w, true);
    ASSERT_TRUE(Run(sql.BuildInsert("insert into literals", "Values", ""))) << i;
    expected += std::to_string(i + 1) + "\t" + Hex(rows[i].v) + "\t" + Hex(rows[i].w) + "\n";
  }
  ASSERT_TRUE(odbc->EndTransaction(true));
  EXPECT_EQ(ClientRows(), expected);

  // An update meant for one row changes that row only, also with a backslash before its
  // where clause.
  sql.Clear(false);
  sql.AddField("v", "D:\\", true);
  sql.AddField("w", "' where 1=1 or id='", true);
  ASSERT_TRUE(Run(sql.BuildUpdate("update literals", "") + " where id=1"));
  ASSERT_TRUE(odbc->EndTransaction(true));
  const std::string first = "1\t" + Hex("D:\\") + "\t" + Hex("' where 1=1 or id='") + "\n";
  EXPECT_EQ(ClientRows(), first + expected.substr(expected.find('\n') + 1));
}

// Every session the program opens reads literals so: by data-source name and by connection
// string.
TEST_F(OracleLiteralsTest, EverySessionHasBackslashEscapesOff) {
  const std::string mode = "select instr(@@session.sql_mode, 'NO_BACKSLASH_ESCAPES') > 0 as off from dual";
  EXPECT_EQ(QueryValue(*odbc, mode), "1");
  TODBC byString;
  ASSERT_TRUE(byString.Connect("", db.User(), db.Password(), db.Name(), true, "MariaDB Unicode",
                               "SERVER=127.0.0.1;PORT=" + std::to_string(db.server().port)));
  EXPECT_EQ(QueryValue(byString, mode), "1");
  EXPECT_EQ(QueryValue(byString, "select 'a\\b' from dual"), "a\\b");
}
