/*
 * Checks the builder that collects names and values and writes them out as an insert or update.
 * Fields keep the order in which they were added, and building leaves them in place, so one
 * builder can give several statements. Clear empties the list, and its argument says whether a
 * repeated name is accepted from then on. The dialect given to the constructor decides how
 * backslashes and dates are written.
 */
#include "odbc/sql.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace corvanta;

TEST(TSql, WorkedExample) {
  TSql sql(dkOracle);
  sql.Clear(false);
  sql.AddField("bid_link", "BID0000000007", true);
  sql.AddField("HMF", "H", true);
  EXPECT_EQ(sql.AddInteger("svc_code", 17), 2);
  // Unquoted and empty becomes null. The quoted value after it loses its outer blanks and has its
  // apostrophe doubled.
  sql.AddField("remark", "", false);
  sql.AddField("note", " O'Neil ", true);
  EXPECT_EQ(sql.AddField("hmf", "M", true), 1) << "present: dropped, the first value stays";
  EXPECT_EQ(sql.BuildInsert("insert into BidResults", "Values", ""),
            "insert into BidResults (bid_link, hmf, svc_code, remark, note) Values ('BID0000000007', 'H', 17, null, 'O''Neil')");
  EXPECT_EQ(sql.BuildUpdate("Update BidResults", ""),
            "Update BidResults set bid_link='BID0000000007', hmf='H', svc_code=17, remark=null, note='O''Neil'");
  EXPECT_EQ(sql.BuildUpdate("Update BidResults", "where bid_link='BID0000000007'"),
            "Update BidResults set bid_link='BID0000000007', hmf='H', svc_code=17, remark=null, note='O''Neil' "
            "where bid_link='BID0000000007'");
}

TEST(TSql, ValuesQuotedOrNot) {
  TSql sql(dkOracle);
  // The last argument asks for quotes and decides what a blank value means: '' with them, null
  // without. A quoted "null" stays a text.
  sql.AddField("a", "", true);
  sql.AddField("b", " \t ", true);
  sql.AddField("c", "  ", false);
  sql.AddField("d", "null", true);
  sql.AddField("e", "3.5", false);
  sql.AddField("f", "back\\slash", true);
  // The closing words are appended as they are and bring their own leading blank, while
  // BuildUpdate puts one before its where clause.
  EXPECT_EQ(sql.BuildInsert("insert into t", "Values", " returning x"),
            "insert into t (a, b, c, d, e, f) Values ('', '', null, 'null', 3.5, 'back\\slash') returning x");
  TSql mysql(dkMySQL);
  // MySQL reads a backslash in a text as an escape, so it is doubled there but not for Oracle.
  EXPECT_EQ(mysql.EscapeValue("it's C:\\dir"), "it''s C:\\\\dir");
  EXPECT_EQ(sql.EscapeValue("it's C:\\dir"), "it''s C:\\dir");
}

TEST(TSql, NamesLookupSetAndDuplicates) {
  TSql sql(dkOracle);
  EXPECT_EQ(sql.AddField("Zone", "3", false), 0);
  EXPECT_EQ(sql.IndexOf("ZONE"), 0);
  EXPECT_EQ(sql.IndexOf("type"), -1);
  EXPECT_EQ(sql.GetValue("zone"), "3");
  EXPECT_EQ(sql.GetValue("type"), "");
  // The value is replaced in its place together with its quoting: an unquoted 3 becomes '4'.
  sql.SetField("ZONE", " 4 ", true);
  sql.SetField("type", "", false);  // absent: added
  EXPECT_EQ(sql.BuildInsert("i", "Values", ""), "i (zone, type) Values ('4', null)");

  sql.Clear(true);
  EXPECT_EQ(sql.Count(), 0);
  sql.AddField("x", "1", false);
  EXPECT_EQ(sql.AddField("X", "2", false), 1) << "duplicates allowed after Clear(true)";
  // Of two fields with the same name only the first is changed.
  sql.SetField("x", "9", false);
  EXPECT_EQ(sql.BuildUpdate("u", ""), "u set x=9, x=2");
  sql.Clear(false);
  sql.AddField("x", "1", false);
  EXPECT_EQ(sql.AddField("x", "2", false), 0);
  EXPECT_EQ(sql.BuildInsert("p", "Values", ""), "p (x) Values (1)");
}

TEST(TSql, QuoteName) {
  TSql sql(dkOracle);
  EXPECT_EQ(sql.QuoteName("plain"), "plain");
  EXPECT_EQ(sql.QuoteName("two words"), "\"two words\"");
  EXPECT_EQ(sql.QuoteName("with-hyphen"), "\"with-hyphen\"");
  EXPECT_EQ(sql.QuoteName("\"already quoted\""), "\"already quoted\"");
  // Brackets go around plain names too, whereas double quotes are only put around names with a
  // blank or hyphen.
  sql.FBracketNames = true;
  EXPECT_EQ(sql.QuoteName("plain"), "[plain]");
  EXPECT_EQ(sql.QuoteName("[done]"), "[done]");
  sql.AddField("Two Words", "v", true);
  EXPECT_EQ(sql.BuildInsert("i", "Values", ""), "i ([two words]) Values ('v')");
}

TEST(TSql, EmptyBuilder) {
  TSql sql(dkOracle);
  EXPECT_EQ(sql.BuildInsert("insert into t", "Values", ";"), "insert into t () Values ();");
  EXPECT_EQ(sql.BuildUpdate("update t", ""), "update t set ");
  // Nothing stands between the blank after "set" and the one before "where", hence two.
  EXPECT_EQ(sql.BuildUpdate("update t", "where 1=1"), "update t set  where 1=1");
}

TEST(TSql, DatesPerDialect) {
  struct Case {
    TDriverKind kind;
    std::string value, expected;
  };
  const Case cases[] = {
      {dkOracle, "03/15/12", "to_date('03/15/12', 'MM/DD/YY')"},
      {dkOracle, "03'15", "to_date('03''15', 'MM/DD/YY')"},
      {dkOracle, "", "to_date('', 'MM/DD/YY')"},
      {dkFoxPro, "03/15/12", "{03/15/12}"},
      {dkMySQL, "03/15/12", "03/15/12"},
      {dkMySQL, "", "null"},
  };
  for (const Case& c : cases) {
    TSql sql(c.kind);
    // Only Oracle's output contains the format.
    sql.AddDate("d", c.value, "MM/DD/YY");
    EXPECT_EQ(sql.BuildInsert("i", "Values", ""), "i (d) Values (" + c.expected + ")") << c.value;
  }
}

TEST(TSql, FloatsInGeneralFormWithAPeriod) {
  struct Case {
    double value;
    std::string expected;
  };
  // Fifteen significant digits are kept, which turns 0.1 + 0.2 into 0.3. The exponent form starts
  // below 0.00001 and above fifteen whole digits.
  const Case cases[] = {
      {0.0, "0"},           {2.5, "2.5"},       {-2.5, "-2.5"},
      {100.0, "100"},       {1.0 / 3, "0.333333333333333"},
      {0.00001, "0.00001"}, {0.000001, "1E-6"}, {1.5e-7, "1.5E-7"},
      {123456789012345.0, "123456789012345"},   {1234567890123456.0, "1.23456789012346E15"},
      {1e20, "1E20"},       {12.34, "12.34"},   {0.1 + 0.2, "0.3"},
  };
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because the next setlocale call may overwrite the text behind the pointer.
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a decimal comma where installed
  for (const Case& c : cases) {
    TSql sql(dkOracle);
    sql.AddFloat("v", c.value);
    EXPECT_EQ(sql.GetValue("v"), c.expected) << c.value;
  }
  // The locale belongs to the whole process, so later tests would inherit it. The loop uses
  // EXPECT, not ASSERT, so a mismatch still gets here.
  std::setlocale(LC_NUMERIC, saved.c_str());
}
