/*
 * Runs table operations through a DbfSession on files on disk, checking results through the same
 * calls and, in several tests, against the raw file bytes. A typical test gets a handle from
 * d4create or mOpen, makes a row current, stores with the replace family and reads back with the
 * fetch family. Changes to the current row sit in a buffer until the handle moves or closes, so
 * the order of stores, moves and file reads matters. Failures show as return codes, as handle 0 or
 * as messages to the session's callback, which tests collect in a vector.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CodeBase.h"
#include "support/FileSys.h"
#include "support/Util.h"
#include "testsupport/DbfSession.h"

using namespace corvanta;
using corvanta::test::DbfSession;
using corvanta::test::FieldList;
using corvanta::test::ReadFile;

namespace {

// Starting from "stale" makes a fetch that leaves its output untouched show up, above all where
// empty text is expected.
std::string Fetch(Data4 t, const std::string& field) {
  std::string out = "stale";
  fetch(t, field, out);
  return out;
}

// A Tail-like table of FoxPro 2.x with a memo.
Data4 MakeShipments(DbfSession& s, const std::string& name = "ship") {
  // A spec is name:type:width:decimals, with trailing parts left out where not needed. The widths
  // are 1, 2, 1, 10, 6, 8 and 10 bytes; with the leading delete flag a record takes 39. Tests
  // below repeat these numbers to compute offsets and sizes, so a change here must be carried over
  // to them.
  FieldList fields({"market:C:1", "svc_level:N:2", "letter:L", "tot_wgt:N:10:2", "postal:C:6", "shipped:D",
                    "notes:M"});
  return d4create(s.handle(), (s / name).c_str(), fields.get(), nullptr);
}

}  // namespace

TEST(CodeBaseOps, HeaderBytesOfANewTable) {
  DbfSession s;
  FieldList fields({"name:C:5", "qty:N:4:1", "ok:L"});
  Data4 t = d4create(s.handle(), (s / "t").c_str(), fields.get(), nullptr);
  ASSERT_NE(t, 0u);
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  replace(t, "name", "ab");
  dreplace(t, "qty", 2.25);
  treplace(t, "ok", true);
  d4close(t);

  const std::string f = ReadFile(s / "t.dbf");
  // A 32-byte prefix, three 32-byte descriptors and the 0x0D terminator make 129 bytes; the delete
  // flag and widths 5, 4 and 1 make 11. The extra byte in the size check is the 0x1A end mark.
  const std::size_t header = 32 + 3 * 32 + 1, record = 1 + 5 + 4 + 1;
  ASSERT_EQ(f.size(), header + record + 1);
  // The explicit length keeps std::string from stopping at the first zero byte. In order: version
  // 3, the date as 1900 + 124, month 3, day 5, then the row count 1, header length 0x81 = 129 and
  // record length 0x0B = 11, low byte first.
  EXPECT_EQ(f.substr(0, 12), std::string("\x03\x7c\x03\x05\x01\x00\x00\x00\x81\x00\x0b\x00", 12));
  EXPECT_EQ(f[29], '\x03');  // code page 1252
  EXPECT_EQ(f.substr(32, 16), std::string("NAME\0\0\0\0\0\0\0C\x01\0\0\0", 16));
  EXPECT_EQ(f.substr(48, 2), std::string("\x05\x00", 2));
  // The second descriptor starts at 64. Its type is at offset 11, followed by the field's position
  // in the record, 1 + 5 = 6, in four bytes, then width 4 and one decimal.
  EXPECT_EQ(f.substr(64 + 11, 7), std::string("N\x06\0\0\0\x04\x01", 7));
  EXPECT_EQ(f[header - 1], '\x0d');
  EXPECT_EQ(f.substr(header, record), " ab    2.3T");  // 2.25 rounds half away from zero
  EXPECT_EQ(f.back(), '\x1a');
}

TEST(CodeBaseOps, EveryFieldTypeRoundTrips) {
  DbfSession s;
  FieldList fields({"c:C:10", "n:N:8:2", "f:F:10:3", "l:L", "d:D", "m:M", "i:I", "b:B::4", "y:Y", "t:T"});
  Data4 t = d4create(s.handle(), (s / "all").c_str(), fields.get(), nullptr);
  ASSERT_NE(t, 0u);
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  replace(t, "c", "hello");
  dreplace(t, "n", -12.345);
  dreplace(t, "f", 0.5);
  treplace(t, "l", true);
  replace(t, "d", "20240229");
  replace(t, "m", "memo text");
  ireplace(t, "i", -7);
  dreplace(t, "b", 0.1);
  dreplace(t, "y", 12.34567);
  replace(t, "t", "20230102030405");
  ASSERT_EQ(d4appendBlank(t), kDbOk);  // a blank row
  d4close(t);

  t = mOpen(s.handle(), s / "all", "");
  ASSERT_NE(t, 0u);
  EXPECT_EQ(d4recCount(t), 2);
  ASSERT_EQ(d4top(t), kDbOk);
  // Row 2 was appended and never filled: C, N, F, L, D, M and T give empty text there, while I, B
  // and Y read as zero, Y with its four decimals. In row 1, Y rounds 12.34567 to 12.3457.
  struct Expect {
    const char* field;
    const char* text;
    double number;
  } row1[] = {{"c", "hello", 0},   {"n", "-12.35", -12.35},    {"f", "0.500", 0.5},
              {"l", "T", 0},       {"d", "20240229", 0},       {"m", "memo text", 0},
              {"i", "-7", -7},     {"b", "0.1", 0.1},          {"y", "12.3457", 12.3457},
              {"t", "20230102030405", 0}},
    row2[] = {{"c", "", 0}, {"n", "", 0}, {"f", "", 0}, {"l", "", 0}, {"d", "", 0},
              {"m", "", 0}, {"i", "0", 0}, {"b", "0", 0}, {"y", "0.0000", 0}, {"t", "", 0}};
  for (const auto& e : row1) {
    EXPECT_EQ(Fetch(t, e.field), e.text) << e.field;
    EXPECT_DOUBLE_EQ(dfetch(t, e.field), e.number) << e.field;
  }
  EXPECT_TRUE(tfetch(t, "l"));
  EXPECT_EQ(ifetch(t, "n"), -12);
  EXPECT_EQ(ifetch(t, "i"), -7);
  ASSERT_EQ(d4skip(t, 1), kDbOk);
  for (const auto& e : row2) {
    EXPECT_EQ(Fetch(t, e.field), e.text) << e.field;
    EXPECT_EQ(dfetch(t, e.field), e.number) << e.field;
  }
  EXPECT_FALSE(tfetch(t, "l"));
  EXPECT_EQ(d4skip(t, 1), kDbEof);
  d4close(t);
}

TEST(CodeBaseOps, RawTextIsPaddedAndCopiesARow) {
  DbfSession s;
  Data4 from = MakeShipments(s, "from");
  Data4 to = MakeShipments(s, "to");
  ASSERT_EQ(d4appendBlank(from), kDbOk);
  replace(from, "market", "D");
  ireplace(from, "svc_level", 3);
  treplace(from, "letter", true);
  dreplace(from, "tot_wgt", 1.5);
  replace(from, "postal", "K1A");
  replace(from, "shipped", "01/02/2024");
  replace(from, "notes", "carried over");

  // f4str gives the full stored width, numbers padded on the left and text on the right, whereas
  // fetch trims the padding.
  EXPECT_STREQ(f4str(d4field(from, "tot_wgt")), "      1.50");
  EXPECT_STREQ(f4str(d4field(from, "postal")), "K1A   ");
  EXPECT_STREQ(f4str(d4field(from, "svc_level")), " 3");
  EXPECT_EQ(f4type(d4field(from, "letter")), 'L');
  EXPECT_EQ(f4type(d4field(from, "shipped")), 'D');

  // The expansion copies rows field by field through the raw text.
  ASSERT_EQ(d4appendBlank(to), kDbOk);
  Field4Info* info = d4fieldInfo(from);
  ASSERT_NE(info, nullptr);
  std::vector<std::string> names;
  // The array ends at an entry with a null name and must be released by the caller. For the memo
  // field f4str yields the memo's text, so the copy does not take over a block number that belongs
  // to the other table.
  for (Field4Info* f = info; f->name; ++f) {
    names.push_back(f->name);
    replace(to, f->name, f4str(d4field(from, f->name)));
  }
  CodeBaseFree(info);
  EXPECT_EQ(names, (std::vector<std::string>{"MARKET", "SVC_LEVEL", "LETTER", "TOT_WGT", "POSTAL", "SHIPPED", "NOTES"}));
  d4close(to);
  to = mOpen(s.handle(), s / "to.dbf", "");
  ASSERT_EQ(d4top(to), kDbOk);
  for (const auto& n : names) EXPECT_EQ(Fetch(to, n), Fetch(from, n)) << n;
  EXPECT_EQ(Fetch(to, "shipped"), "20240102");
  EXPECT_EQ(Fetch(to, "notes"), "carried over");
}

TEST(CodeBaseOps, FieldNamesIgnoreCaseAndMissingFieldsAreEmpty) {
  DbfSession s;
  Data4 t = MakeShipments(s);
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  treplace(t, "Letter", true);
  replace(t, "MARKET", "S");
  EXPECT_TRUE(tfetch(t, "letter"));
  EXPECT_EQ(Fetch(t, "Market"), "S");
  EXPECT_EQ(d4fieldNumber(t, "Svc_Level"), 2);
  EXPECT_NE(d4field(t, "TOT_WGT"), nullptr);

  std::vector<std::string> reports;
  code4setErrorCallback(s.handle(), [&](const std::string& m) { reports.push_back(m); });
  // The call returns the previous setting, so setting 0 gives 1 here and setting 1 further down
  // gives 0. While it is off, looking up a missing field gives 0 or null without a report.
  EXPECT_EQ(code4errFieldName(s.handle(), 0), 1);
  EXPECT_EQ(d4fieldNumber(t, "portf_bid"), 0);
  EXPECT_EQ(d4field(t, "portf_bid"), nullptr);
  EXPECT_TRUE(reports.empty());

  EXPECT_EQ(code4errFieldName(s.handle(), 1), 0);
  EXPECT_EQ(Fetch(t, "nosuch"), "");
  EXPECT_FALSE(tfetch(t, "nosuch"));
  EXPECT_EQ(ifetch(t, "nosuch"), 0);
  EXPECT_EQ(dfetch(t, "nosuch"), 0.0);
  replace(t, "nosuch", "x");
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_NE(reports[0].find("nosuch"), std::string::npos);
  EXPECT_NE(reports[0].find("ship.dbf"), std::string::npos);
  EXPECT_EQ(f4str(nullptr), std::string());
  EXPECT_EQ(f4type(nullptr), 0);
}

// A field looked up once reads and stores as the calls by name, on whatever row is current;
// one the table lacks is reported at every call, as the calls by name report it.
TEST(CodeBaseOps, AFieldLookedUpOnceActsAsItsName) {
  DbfSession s;
  Data4 t = MakeShipments(s);
  std::vector<std::string> reports;
  code4setErrorCallback(s.handle(), [&](const std::string& m) { reports.push_back(m); });
  // The table has no rows yet, so a TField depends on the table and field, not on a row. The
  // callback is set first so that a report raised by the lookup would be seen.
  const TField market(t, "Market"), level(t, "SVC_LEVEL"), letter(t, "letter"), weight(t, "tot_wgt"),
      missing(t, "nosuch");
  EXPECT_TRUE(reports.empty()) << "looking up reports nothing";
  for (int row = 1; row <= 2; ++row) {
    ASSERT_EQ(d4appendBlank(t), kDbOk);
    replace(market, row == 1 ? "D" : "S");
    ireplace(level, row);
    treplace(letter, row == 2);
    dreplace(weight, 1.005 * row);
  }
  // Moving between rows 1 and 2 makes the same TField objects read different values without a new
  // lookup. Row 2 holds 1.005 * 2, which is 2.01 at two decimals.
  ASSERT_EQ(d4go(t, 1), kDbOk);
  std::string text = "stale";
  fetch(market, text);
  EXPECT_EQ(text, "D");
  EXPECT_EQ(ifetch(level), 1);
  EXPECT_FALSE(tfetch(letter));
  EXPECT_EQ(dfetch(weight), dfetch(t, "tot_wgt"));
  ASSERT_EQ(d4go(t, 2), kDbOk);
  EXPECT_EQ(Fetch(t, "market"), "S");
  EXPECT_TRUE(tfetch(letter));
  EXPECT_EQ(Fetch(t, "tot_wgt"), "2.01");

  fetch(missing, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(dfetch(missing), 0.0);
  dreplace(missing, 1);
  EXPECT_EQ(reports.size(), 3u);
  code4errFieldName(s.handle(), 0);
  EXPECT_EQ(ifetch(missing), 0);
  EXPECT_EQ(reports.size(), 3u);
}

// A number too wide for its field is stored as dBase stores it (N: asterisks, read back as
// 0; I: unchanged), and the session hears of it, whatever code4errFieldName says.
TEST(CodeBaseOps, ANumberTooWideForItsFieldIsReportedAndSetsTheErrorCode) {
  DbfSession s;
  FieldList fields({"total:N:6:2", "count:N:3", "whole:I:4"});
  Data4 t = d4create(s.handle(), (s / "sums").c_str(), fields.get(), nullptr);
  ASSERT_NE(t, 0u);
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  std::vector<std::string> reports;
  code4setErrorCallback(s.handle(), [&](const std::string& m) { reports.push_back(m); });
  code4errFieldName(s.handle(), 0);
  // These values just fit: 999.99 and -99.99 fill six characters, since the point and the sign
  // take one each, and -99 fills three.
  dreplace(t, "total", 999.99);
  ireplace(t, "count", -99);
  replace(t, "total", "-99.99");
  ireplace(t, "whole", 7);
  EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
  EXPECT_EQ(code4errorCode(s.handle(), 0), 0);

  // The lambdas capture nothing, so they convert to plain function pointers. At two decimals 1000
  // becomes 1000.00, seven characters for a width of six; 3e9 exceeds 2147483647, the largest
  // 32-bit integer.
  struct Case {
    void (*store)(Data4);
    const char* field;
    const char* stored;
    const char* report;
  };
  const Case cases[] = {
      {[](Data4 t) { dreplace(t, "total", 1000); }, "total", "******", "the value 1000 does not fit field TOTAL (N 6,2)"},
      {[](Data4 t) { replace(t, "total", " 1234.5 "); }, "total", "******", "the value 1234.5 does not fit field TOTAL (N 6,2)"},
      {[](Data4 t) { ireplace(t, "count", 1000); }, "count", "***", "the value 1000 does not fit field COUNT (N 3,0)"},
      {[](Data4 t) { dreplace(t, "count", -100); }, "count", "***", "the value -100 does not fit field COUNT (N 3,0)"},
      {[](Data4 t) { dreplace(t, "whole", 3e9); }, "whole", "7", "the value 3000000000 does not fit field WHOLE (I 4,0)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.report);
    reports.clear();
    k.store(t);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::string(k.report) + " of " + s / "sums.dbf");
    EXPECT_EQ(code4errorCode(s.handle(), 0), kDbError);
    EXPECT_EQ(std::string(f4str(d4field(t, k.field))), k.stored);
    // The integer field keeps its earlier 7, so only the fields filled with asterisks read as 0.
    if (std::string(k.field) != "whole") {
      EXPECT_EQ(dfetch(t, k.field), 0.0) << "what a sum would go on from";
    }
  }
  EXPECT_EQ(d4close(t), kDbOk);
}

TEST(CodeBaseOps, ChangesAreWrittenWhenTheTableMoves) {
  DbfSession s;
  Data4 t = MakeShipments(s);
  for (const char* m : {"D", "S", "I"}) {
    ASSERT_EQ(d4appendBlank(t), kDbOk);
    replace(t, "market", m);
  }
  d4close(t);
  // The header takes 257 bytes and a record 39, so market of record 2 lies at 257 + 39 + 1 = 297,
  // just after the delete flag. marketOf reads the file anew on each call and so sees what has
  // been written, not the handle's buffer.
  const std::size_t header = 32 + 7 * 32 + 1, record = 1 + 1 + 2 + 1 + 10 + 6 + 8 + 10;
  const auto marketOf = [&](int recno) { return ReadFile(s / "ship.dbf")[header + (recno - 1) * record + 1]; };

  t = mOpen(s.handle(), s / "ship", "");
  ASSERT_EQ(d4go(t, 2), kDbOk);
  replace(t, "market", "X");
  EXPECT_EQ(marketOf(2), 'S');  // still in the record buffer
  ASSERT_EQ(d4skip(t, 1), kDbOk);
  EXPECT_EQ(marketOf(2), 'X');
  EXPECT_EQ(d4recNo(t), 3);
  replace(t, "market", "Y");
  ASSERT_EQ(d4go(t, 1), kDbOk);
  EXPECT_EQ(marketOf(3), 'Y');
  replace(t, "market", "Z");
  d4close(t);
  EXPECT_EQ(marketOf(1), 'Z');
}

TEST(CodeBaseOps, AppendedRowsAreCountedAfterTheirData) {
  DbfSession s;
  Data4 t = MakeShipments(s);
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  // The handle counts its pending appends, while the file's own count, whose low byte is at offset
  // 4, lags until they are written.
  EXPECT_EQ(d4recCount(t), 2);
  EXPECT_EQ(d4recNo(t), 2);
  // Until the appends are written, the file counts none of them and still ends with 0x1A.
  std::string f = ReadFile(s / "ship.dbf");
  EXPECT_EQ(f[4], 0);
  EXPECT_EQ(f.back(), '\x1a');
  d4close(t);
  f = ReadFile(s / "ship.dbf");
  EXPECT_EQ(f[4], 2);
  EXPECT_EQ(f.back(), '\x1a');
  EXPECT_EQ(f.size(), 32u + 7 * 32 + 1 + 2 * 39 + 1);
}

TEST(CodeBaseOps, NavigationInNaturalOrder) {
  DbfSession s;
  Data4 t = MakeShipments(s);
  EXPECT_EQ(d4top(t), kDbEof);  // empty: the caller's loop ends at once
  EXPECT_EQ(d4bottom(t), kDbEof);
  EXPECT_EQ(d4recNo(t), 0);
  for (int i = 1; i <= 5; ++i) {
    ASSERT_EQ(d4appendBlank(t), kDbOk);
    ireplace(t, "svc_level", i);
  }
  std::vector<int> seen;
  // Running off the end leaves no current record: the record number is 0 and reads give empty text
  // until a later move finds a row.
  for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) seen.push_back(ifetch(t, "svc_level"));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(d4recNo(t), 0);
  EXPECT_EQ(Fetch(t, "svc_level"), "");  // no current row
  EXPECT_EQ(d4bottom(t), kDbOk);
  EXPECT_EQ(d4recNo(t), 5);
  EXPECT_EQ(d4skip(t, -4), kDbOk);
  EXPECT_EQ(d4recNo(t), 1);
  EXPECT_EQ(d4skip(t, -1), kDbBof);
  EXPECT_EQ(d4go(t, 9), kDbEof);
  EXPECT_EQ(d4go(t, 4), kDbOk);
  EXPECT_EQ(ifetch(t, "svc_level"), 4);
  EXPECT_EQ(d4seek(t, "x"), kDbError);  // no tag selected
}

TEST(CodeBaseOps, DeleteAndPack) {
  DbfSession s;
  Data4 t = MakeShipments(s);
  for (int i = 1; i <= 6; ++i) {
    ASSERT_EQ(d4appendBlank(t), kDbOk);
    ireplace(t, "svc_level", i);
    replace(t, "notes", "memo " + std::to_string(i));
  }
  for (int rec : {2, 5, 6}) {
    ASSERT_EQ(d4go(t, rec), kDbOk);
    d4delete(t);
  }
  ASSERT_EQ(d4go(t, 2), kDbOk);
  EXPECT_EQ(d4deleted(t), 1);  // marked rows stay visible until the pack
  // Packing drops rows 2, 5 and 6 and renumbers the rest: old rows 1, 3 and 4 become 1, 2 and 3
  // with their memos still attached. Record numbers noted before a pack no longer hold, and no row
  // is current after it.
  d4pack(t);
  EXPECT_EQ(d4recNo(t), 0);
  EXPECT_EQ(d4recCount(t), 3);
  std::vector<std::string> seen;
  for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1))
    seen.push_back(Fetch(t, "svc_level") + "/" + Fetch(t, "notes") + "/" + std::to_string(d4recNo(t)));
  EXPECT_EQ(seen, (std::vector<std::string>{"1/memo 1/1", "3/memo 3/2", "4/memo 4/3"}));
  d4close(t);
  const std::string f = ReadFile(s / "ship.dbf");
  EXPECT_EQ(f.size(), 32u + 7 * 32 + 1 + 3 * 39 + 1);
  EXPECT_EQ(f[4], 3);
  EXPECT_FALSE(corvanta::FileSys::FileExists(s / "ship.dbf.pack"));
}

TEST(CodeBaseOps, MemosTakeNewBlocksAndKeepTheNextFreeBlock) {
  DbfSession s;
  Data4 t = MakeShipments(s);
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  replace(t, "notes", "short");
  d4skip(t, 0);
  const std::string big(200, 'x');
  replace(t, "notes", big);  // 8 + 200 bytes: four 64-byte blocks
  d4close(t);
  const std::string fpt = ReadFile(s / "ship.fpt");
  // Memo file numbers are stored high byte first, unlike the table's. The header takes 512 bytes,
  // so the first memo is block 8; the 208 bytes need blocks 9 to 12, which makes 13 the next free
  // one. The replaced memo stays in block 8, since new text goes to new blocks.
  EXPECT_EQ(fpt.substr(0, 8), std::string("\0\0\0\x0d\0\0\0\x40", 8));  // next free 13, block size 64
  EXPECT_EQ(fpt.size(), 13u * 64);
  // A memo starts with its type, 1, and its text length, four bytes each: 5 for "short" and 0xC8 =
  // 200 for the long one.
  EXPECT_EQ(fpt.substr(8 * 64, 13), std::string("\0\0\0\1\0\0\0\5short", 13));
  EXPECT_EQ(fpt.substr(9 * 64, 8), std::string("\0\0\0\1\0\0\0\xc8", 8));

  t = mOpen(s.handle(), s / "SHIP.DBF", "");
  ASSERT_NE(t, 0u);
  ASSERT_EQ(d4top(t), kDbOk);
  EXPECT_STREQ(f4str(d4field(t, "notes")), big.c_str());
  EXPECT_EQ(Fetch(t, "notes"), big);
  replace(t, "notes", "");
  d4close(t);
  t = mOpen(s.handle(), s / "ship", "");
  ASSERT_EQ(d4top(t), kDbOk);
  EXPECT_EQ(Fetch(t, "notes"), "");
}

TEST(CodeBaseOps, ValuesATypeCannotTakeStoreNothing) {
  DbfSession s;
  Data4 t = MakeShipments(s);
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  ireplace(t, "svc_level", 4);
  replace(t, "shipped", "20240101");
  // A refused store leaves the field as it was: svc_level stays 4 and month 13 leaves the earlier
  // date. A number too wide is different, as it overwrites the field with asterisks.
  replace(t, "svc_level", "abc");
  replace(t, "shipped", "20241301");
  replace(t, "letter", "maybe");
  treplace(t, "market", true);
  dreplace(t, "postal", 1.0);
  EXPECT_EQ(ifetch(t, "svc_level"), 4);
  EXPECT_EQ(Fetch(t, "shipped"), "20240101");
  EXPECT_EQ(Fetch(t, "letter"), "");
  EXPECT_EQ(Fetch(t, "market"), "");
  EXPECT_EQ(Fetch(t, "postal"), "");
  replace(t, "postal", "TOO LONG FOR SIX");
  EXPECT_EQ(Fetch(t, "postal"), "TOO LO");
  ireplace(t, "svc_level", 100);
  EXPECT_STREQ(f4str(d4field(t, "svc_level")), "**");
  replace(t, "svc_level", "");
  EXPECT_STREQ(f4str(d4field(t, "svc_level")), "  ");
}

TEST(CodeBaseOps, CopyStruMakesAnEmptyTableWithTheSameFields) {
  DbfSession s;
  s.CopyFixture("fox_memo");
  // Files already under the target name must not survive: the table is replaced and the index
  // removed, because an unreadable index makes a later open fail.
  corvanta::test::WriteFile(s / "copy.dbf", "an older copy");
  corvanta::test::WriteFile(s / "copy.cdx", "an older index");
  CopyStru(s / "fox_memo", s / "copy");
  EXPECT_FALSE(corvanta::FileSys::FileExists(s / "copy.cdx"));
  Data4 src = mOpen(s.handle(), s / "fox_memo", "");
  Data4 copy = mOpen(s.handle(), s / "copy", "");
  ASSERT_NE(src, 0u);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(d4recCount(copy), 0);
  Field4Info* a = d4fieldInfo(src);
  Field4Info* b = d4fieldInfo(copy);
  int n = 0;
  // The loop ends at the source's null name and checks the copy's name first, so a shorter copy
  // fails before its fields are compared. The check after the loop catches a longer one.
  for (; a[n].name; ++n) {
    ASSERT_NE(b[n].name, nullptr);
    EXPECT_STREQ(a[n].name, b[n].name);
    EXPECT_EQ(a[n].type, b[n].type);
    EXPECT_EQ(a[n].len, b[n].len);
    EXPECT_EQ(a[n].dec, b[n].dec);
  }
  EXPECT_EQ(b[n].name, nullptr);
  EXPECT_EQ(n, d4numFields(copy));
  u4freeDefault(a);
  u4freeDefault(b);
  const std::string from = ReadFile(s / "fox_memo.dbf"), to = ReadFile(s / "copy.dbf");
  // Bytes 1 to 7 are left out because they hold the date and row count, which may differ. The rest
  // of the 32-byte prefix must match, including both lengths and the code page.
  EXPECT_EQ(to[0], from[0]);
  EXPECT_EQ(to.substr(8, 24), from.substr(8, 24));
  ASSERT_EQ(d4appendBlank(copy), kDbOk);  // its memo file is there and empty
  replace(copy, "notes", "new");
  d4close(copy);
  copy = mOpen(s.handle(), s / "copy", "");
  ASSERT_EQ(d4top(copy), kDbOk);
  EXPECT_EQ(Fetch(copy, "notes"), "new");
}

// One handle per table: a second one would count the rows as the file has them and write
// its appends over the first one's, so it is refused while the first holds unwritten rows.
TEST(CodeBaseOps, ASecondHandleIsRefusedWhileTheFirstHoldsUnwrittenRows) {
  DbfSession s;
  std::vector<std::string> reports;
  code4setErrorCallback(s.handle(), [&](const std::string& m) { reports.push_back(m); });
  Data4 t = MakeShipments(s);
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  replace(t, "postal", "first");
  d4close(t);

  Data4 reader = mOpen(s.handle(), s / "ship", "");
  Data4 other = mOpen(s.handle(), s / "SHIP.DBF", "");  // nothing unwritten yet: allowed
  ASSERT_NE(reader, 0u);
  ASSERT_NE(other, 0u);
  d4close(other);
  ASSERT_EQ(d4appendBlank(reader), kDbOk);
  replace(reader, "postal", "second");
  // The name differs in case from the one reader was opened with, yet it is recognised as the same
  // table and gives handle 0. Exactly one report also shows that the earlier second open raised
  // none.
  EXPECT_EQ(mOpen(s.handle(), s / "SHIP", ""), 0u);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("already open"), std::string::npos) << reports[0];
  d4close(reader);

  Data4 after = mOpen(s.handle(), s / "ship", "");
  ASSERT_NE(after, 0u);
  EXPECT_EQ(d4recCount(after), 2);
  ASSERT_EQ(d4go(after, 2), kDbOk);
  EXPECT_EQ(Fetch(after, "postal"), "second");
  d4close(after);
}

TEST(CodeBaseOps, HandlesAreClosedOnEveryPath) {
  DbfSession s;
  Data4 t = MakeShipments(s);
  ASSERT_NE(t, 0u);
  EXPECT_EQ(s.env().OpenFiles(), 2);  // table and memo
  EXPECT_EQ(d4close(t), kDbOk);
  EXPECT_EQ(s.env().OpenFiles(), 0);
  EXPECT_EQ(d4close(t), kDbError);  // the handle is gone
  EXPECT_EQ(d4top(t), kDbError);
  EXPECT_EQ(d4close(0), kDbError);
  EXPECT_EQ(d4numFields(0), 0);
  EXPECT_EQ(d4fieldInfo(0), nullptr);
  EXPECT_STREQ(d4fileName(0), "");

  EXPECT_EQ(mOpen(s.handle(), s / "missing", ""), 0u);
  EXPECT_EQ(mOpen(s.handle(), s / "ship", "NOTAG"), 0u);
  EXPECT_EQ(mOpen(0, s / "ship", ""), 0u);
  // None of the failed opens may leave a file open, not even the one with an unknown tag, where
  // the table itself exists.
  EXPECT_EQ(s.env().OpenFiles(), 0);

  Data4 a = mOpen(s.handle(), s / "ship", "");
  Data4 b = mOpen(s.handle(), s / "ship.dbf", "");
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, a);
  EXPECT_STREQ(d4fileName(a), (s / "ship.dbf").c_str());
  // Two handles on one table hold a table and a memo file each, hence four. CloseData closes them
  // together, after which the old handle is refused.
  EXPECT_EQ(s.env().OpenFiles(), 4);
  CloseData(s.handle());
  EXPECT_EQ(s.env().OpenFiles(), 0);
  EXPECT_EQ(d4top(a), kDbError);
}

TEST(CodeBaseOps, AChangeDatesTheHeaderAndKeepsTheRest) {
  DbfSession s;
  s.CopyFixture("vfp");
  const std::string before = ReadFile(s / "vfp.dbf");
  Data4 t = mOpen(s.handle(), s / "vfp", "");
  ASSERT_EQ(d4top(t), kDbOk);
  d4close(t);
  EXPECT_EQ(ReadFile(s / "vfp.dbf"), before);  // reading changes nothing

  t = mOpen(s.handle(), s / "vfp", "");
  ASSERT_EQ(d4top(t), kDbOk);
  ireplace(t, "qty", 8);
  d4close(t);
  const std::string after = ReadFile(s / "vfp.dbf");
  // The file grows by one byte only when the fixture had no end mark, because the write adds it.
  ASSERT_EQ(after.size(), before.size() + (before.back() == '\x1a' ? 0 : 1));
  EXPECT_EQ(after.substr(1, 3), "\x7c\x03\x05");  // the session's clock: 2024-03-05
  // The length is stored low byte first. The casts matter because a plain char may be negative and
  // would then set the high bits of the result.
  const std::size_t header = static_cast<unsigned char>(before[8]) | static_cast<unsigned char>(before[9]) << 8;
  EXPECT_EQ(after.substr(4, header - 4), before.substr(4, header - 4));  // descriptors, backlink, code page
  EXPECT_EQ(after.substr(header + 11, 4), std::string("\x08\0\0\0", 4));  // qty of row 1
}
