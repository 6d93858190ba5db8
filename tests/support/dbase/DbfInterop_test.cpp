/*
 * Checks that the table engine and Python's DBF tools understand each other's files, in both
 * directions. Fixture tables are walked row by row through fetch and compared with literal text.
 * Tables that the engine creates, edits, packs or copies are closed and then read by the Python
 * script, whose lines are compared with literal JSON. The close has to come first, since the
 * script opens the file by its path and knows nothing of the engine's session.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CodeBase.h"
#include "support/Util.h"
#include "testsupport/DbfSession.h"
#include "testsupport/Python.h"

using namespace corvanta;
using corvanta::test::DbfSession;
using corvanta::test::FieldList;

namespace {

// Prints each record that python3-dbfread reads as one JSON line (dates as ISO text,
// decimals as text), then the version byte and the number of deleted records.
const char* kDump = R"(
import datetime, decimal, json, sys
import dbfread
t = dbfread.DBF(sys.argv[1], load=True, char_decode_errors='strict')
def plain(v):
    if isinstance(v, (datetime.date, datetime.datetime)): return v.isoformat()
    if isinstance(v, decimal.Decimal): return str(v)
    return v
for r in t.records:
    print(json.dumps({k: plain(v) for k, v in r.items()}))
print("version %d deleted %d" % (t.header.dbversion, len(t.deleted)))
)";

// The script's summary comes last, so a table with three live rows gives four entries. A failing
// script is recorded together with its output, but the lines are still returned, which is why
// callers assert the count before they index.
std::vector<std::string> Dump(const std::string& path) {
  int status = 0;
  const std::string out = corvanta::test::RunPython(kDump, {path}, status);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t nl = out.find('\n', at);
    // Without a further newline nl is npos, and npos - at is still at least the length of the
    // rest, so substr takes all that remains. Output that ends in a newline adds no empty entry.
    lines.push_back(out.substr(at, nl - at));
    at = nl == std::string::npos ? out.size() : nl + 1;
  }
  return lines;
}

// Every field of every row, through fetch, as "NAME=text" joined by "|".
std::vector<std::string> Rows(Data4 t) {
  std::vector<std::string> rows;
  // The array ends with an entry whose name is null; it is released through CodeBaseFree after the
  // walk.
  Field4Info* info = d4fieldInfo(t);
  for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) {
    // Deleted rows are visited too and carry a leading star, as in "*NAME=Deleted row".
    std::string row = d4deleted(t) ? "*" : "";
    for (Field4Info* f = info; f->name; ++f) {
      std::string v;
      fetch(t, f->name, v);
      row += std::string(f == info ? "" : "|") + f->name + "=" + v;
    }
    rows.push_back(row);
  }
  CodeBaseFree(info);
  return rows;
}

// Gives 40 numbered lines of 46 bytes, CR LF included, so 1840 bytes. The numbers make a lost or
// misplaced block show up in a comparison. The Gamma row of the fox_memo fixture holds the same
// text, so the format cannot change without that fixture.
std::string LongMemo() {
  std::string m;
  char line[64];
  for (int i = 0; i < 40; ++i) {
    std::snprintf(line, sizeof line, "line %03d of a memo that spans several blocks\r\n", i);
    m += line;
  }
  return m;
}

}  // namespace

// Expected rows use fetch's text forms: decimals filled up as in 12.50, dates as eight digits, an
// unset logical as "?" and a blank date or memo as nothing. Since whole rows are compared, the
// order of the fields counts as well.
TEST(DbfInterop, ReadsTablesThatPythonDbfWrote) {
  DbfSession s;
  struct Fixture {
    const char* stem;
    std::vector<std::string> rows;
  } fixtures[] = {
      {"fox_memo",
       {"NAME=Alpha|ZONE=5|AMOUNT=12.50|RATE=0.125|LETTER=T|SHIPPED=20240229|NOTES=first memo",
        "NAME=Beta|ZONE=-2|AMOUNT=-0.25|RATE=1.500|LETTER=F|SHIPPED=|NOTES=",
        "NAME=Gamma|ZONE=123|AMOUNT=9999999.99|RATE=-7.000|LETTER=?|SHIPPED=19991231|NOTES=" + LongMemo(),
        "*NAME=Deleted row|ZONE=0|AMOUNT=0.00|RATE=0.000|LETTER=F|SHIPPED=|NOTES=gone"}},
      {"vfp",
       {"NAME=x|QTY=7|PRICE=1.5|STAMP=20230102030405|COST=12.3400|NOTES=vfp memo|AMOUNT=3.25",
        "NAME=y|QTY=-2147483647|PRICE=-0.1|STAMP=|COST=-5.0000|NOTES=|AMOUNT=-1.00"}},
      {"db3_memo", {"NAME=d3|N=1.5|NOTES=db3 memo text", "NAME=e3|N=-0.5|NOTES="}},
      {"db3_plain", {"CODE=CA|COUNT=42|OK=T|DAY=20200101", "CODE=US|COUNT=0|OK=F|DAY="}},
  };
  for (const auto& f : fixtures) {
    s.CopyFixture(f.stem);
    Data4 t = mOpen(s.handle(), s / f.stem, "");
    ASSERT_NE(t, 0u) << f.stem;
    EXPECT_EQ(Rows(t), f.rows) << f.stem;
    d4close(t);
  }
  // The typed getters must agree with the text above. Names are passed in lower case although the
  // field list gives them in upper case, so this also needs a lookup that ignores case.
  Data4 t = mOpen(s.handle(), s / "fox_memo", "");
  ASSERT_EQ(d4top(t), kDbOk);
  EXPECT_EQ(ifetch(t, "zone"), 5);
  EXPECT_DOUBLE_EQ(dfetch(t, "rate"), 0.125);
  EXPECT_TRUE(tfetch(t, "letter"));
  EXPECT_EQ(f4type(d4field(t, "rate")), 'F');
  Data4 v = mOpen(s.handle(), s / "vfp", "");
  ASSERT_EQ(d4top(v), kDbOk);
  EXPECT_EQ(ifetch(v, "qty"), 7);
  EXPECT_DOUBLE_EQ(dfetch(v, "price"), 1.5);
  EXPECT_DOUBLE_EQ(dfetch(v, "cost"), 12.34);
}

TEST(DbfInterop, PythonDbfreadReadsWhatWeWrite) {
  DbfSession s;
  FieldList fields({"name:C:10", "zone:N:3", "amount:N:10:2", "letter:L", "shipped:D", "notes:M", "qty:I",
                    "price:B", "cost:Y", "stamp:T"});
  Data4 t = d4create(s.handle(), (s / "ours").c_str(), fields.get(), nullptr);
  ASSERT_NE(t, 0u);
  // Values follow from i so that no two rows are alike: row 2 gets zone 20, amount 2.50, letter
  // false, qty -2 and price 0.5. The prices are quarters, which a double holds exactly, so they
  // print without rounding noise.
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(d4appendBlank(t), kDbOk);
    replace(t, "name", "row " + std::to_string(i));
    ireplace(t, "zone", i * 10);
    dreplace(t, "amount", i * 1.25);
    treplace(t, "letter", i % 2 == 1);
    replace(t, "shipped", "2024010" + std::to_string(i));
    replace(t, "notes", i == 2 ? LongMemo() : "memo " + std::to_string(i));
    ireplace(t, "qty", -i);
    dreplace(t, "price", i / 4.0);
    dreplace(t, "cost", i * 1.5);
    replace(t, "stamp", "2024010" + std::to_string(i) + "120000");
  }
  ASSERT_EQ(d4go(t, 1), kDbOk);  // replaced after the append
  // Row 1 gets a longer memo after rows 2 and 3 have stored theirs; a text written over its
  // neighbour would spoil row 2's memo, which is checked below.
  replace(t, "name", "first");
  replace(t, "notes", "replaced memo");
  d4close(t);

  // The backslashes are doubled because JSON prints CR LF as the four characters \r\n.
  const std::string memo2 = "line 000 of a memo that spans several blocks\\r\\n";
  const auto lines = Dump(s / "ours.dbf");
  ASSERT_EQ(lines.size(), 4u);
  // COST is a quoted string because the script turns decimals into text, while AMOUNT arrives as a
  // plain number.
  EXPECT_EQ(lines[0], R"({"NAME": "first", "ZONE": 10, "AMOUNT": 1.25, "LETTER": true, "SHIPPED": "2024-01-01", )"
                      R"("NOTES": "replaced memo", "QTY": -1, "PRICE": 0.25, "COST": "1.5", "STAMP": "2024-01-01T12:00:00"})");
  // With position 0, rfind can match only at the start, so this is a prefix test that stops where
  // the long memo begins.
  EXPECT_EQ(lines[1].rfind(R"({"NAME": "row 2", "ZONE": 20, "AMOUNT": 2.5, "LETTER": false, "SHIPPED": "2024-01-02", "NOTES": ")", 0), 0u);
  EXPECT_NE(lines[1].find(memo2), std::string::npos);
  // The version byte is printed in decimal; 48 is 0x30.
  EXPECT_EQ(lines[3], "version 48 deleted 0");
}

TEST(DbfInterop, ChangedPackedAndCopiedTablesStayReadable) {
  DbfSession s;
  s.CopyFixture("fox_memo");
  s.CopyFixture("db3_memo");
  Data4 t = mOpen(s.handle(), s / "fox_memo", "");
  ASSERT_EQ(d4go(t, 2), kDbOk);
  replace(t, "name", "Beta changed");
  dreplace(t, "amount", 0.07);
  // Beta had no memo before, so this gives the row its first one rather than replacing a text.
  replace(t, "notes", "now with a memo");
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  replace(t, "name", "Appended");
  d4pack(t);  // drops the row python3-dbf deleted
  d4close(t);
  auto lines = Dump(s / "fox_memo.dbf");
  // Four fixture rows plus one appended, less the packed one, leave four, and the summary line
  // makes five.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], R"({"NAME": "Alpha", "ZONE": 5, "AMOUNT": 12.5, "RATE": 0.125, "LETTER": true, "SHIPPED": "2024-02-29", "NOTES": "first memo"})");
  EXPECT_EQ(lines[1], R"({"NAME": "Beta changed", "ZONE": -2, "AMOUNT": 0.07, "RATE": 1.5, "LETTER": false, "SHIPPED": null, "NOTES": "now with a memo"})");
  // A blank memo reads as null in python3-dbfread.
  EXPECT_EQ(lines[3], R"({"NAME": "Appended", "ZONE": null, "AMOUNT": null, "RATE": null, "LETTER": null, "SHIPPED": null, "NOTES": null})");
  EXPECT_EQ(lines[4], "version 245 deleted 0");

  t = mOpen(s.handle(), s / "db3_memo", "");
  ASSERT_EQ(d4bottom(t), kDbOk);
  replace(t, "notes", "a dBASE III memo");
  d4close(t);
  lines = Dump(s / "db3_memo.dbf");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], R"({"NAME": "e3", "N": -0.5, "NOTES": "a dBASE III memo"})");
  EXPECT_EQ(lines[2], "version 131 deleted 0");

  // Only the structure is copied, so the row appended next is the only one the script finds.
  CopyStru(s / "fox_memo", s / "copy");
  t = mOpen(s.handle(), s / "copy", "");
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  replace(t, "name", "in the copy");
  replace(t, "shipped", "20240305");
  d4close(t);
  lines = Dump(s / "copy.dbf");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], R"({"NAME": "in the copy", "ZONE": null, "AMOUNT": null, "RATE": null, "LETTER": null, "SHIPPED": "2024-03-05", "NOTES": null})");
}
