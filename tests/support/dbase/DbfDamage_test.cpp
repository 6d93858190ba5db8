/*
 * Feeds broken tables, memo files and indexes to the open, read and repair calls, and checks that
 * damage is refused or contained. Most tests copy a sound fixture, patch or cut its bytes, write
 * the result and open it through a DbfSession. Structural damage must make the open fail with no
 * file left open, while damage to a single memo costs only that memo's text. The last test covers
 * FixCorruptDbf, which rebuilds the row count and end mark.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/CodeBase.h"
#include "support/FileSys.h"
#include "support/Util.h"
#include "testsupport/DbfSession.h"
#include "testsupport/Python.h"

using namespace corvanta;
using corvanta::test::DbfSession;
using corvanta::test::ReadFile;
using corvanta::test::WriteFile;

namespace {

// Opens, scans every field of every row and closes; gives the row count or -1 when the
// table did not open.
int OpenAndScan(DbfSession& s, const std::string& path) {
  Data4 t = mOpen(s.handle(), path, "");
  if (t == 0) return -1;
  int rows = 0;
  Field4Info* info = d4fieldInfo(t);
  for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) {
    ++rows;
    // The values are thrown away: what counts is that reading each field as text, raw text and
    // number gets through on damaged data. The field array is fetched once and serves for the
    // whole scan.
    for (Field4Info* f = info; f->name; ++f) {
      std::string v;
      fetch(t, f->name, v);
      f4str(d4field(t, f->name));
      dfetch(t, f->name);
    }
  }
  CodeBaseFree(info);
  d4close(t);
  return rows;
}

// Overwrites in place, so the length stays the same as long as the patch ends within the data. The
// bytes come by value, which leaves the caller's copy intact for the next case.
std::string Patched(std::string bytes, std::size_t at, const std::string& with) {
  bytes.replace(at, with.size(), with);
  return bytes;
}

}  // namespace

TEST(DbfDamage, DamagedTablesDoNotOpenAndAreNotWritten) {
  DbfSession s;
  s.CopyFixture("fox_memo");
  const std::string good = ReadFile(s / "fox_memo.dbf");
  const std::size_t headerLength = static_cast<unsigned char>(good[8]) | static_cast<unsigned char>(good[9]) << 8;
  // The patches rely on the table layout: row count at 4, header length at 8, record length at 10,
  // and descriptors of 32 bytes from offset 32 with the field width at 16. So 32 + 5 * 32 + 16 is
  // the width of the sixth field, and "\x63" sets a width of 99.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one byte", good.substr(0, 1)},
      {"31 bytes", good.substr(0, 31)},
      {"prefix only", good.substr(0, 32)},
      {"header cut", good.substr(0, headerLength - 1)},
      {"no records", good.substr(0, headerLength)},
      {"half a record", good.substr(0, headerLength + 30)},
      {"last record cut", good.substr(0, good.size() - 1)},
      {"unknown version", Patched(good, 0, "\x8b")},
      {"header longer than the file", Patched(good, 8, std::string("\xff\xff", 2))},
      {"header too short", Patched(good, 8, std::string("\x28\x00", 2))},
      {"record length 0", Patched(good, 10, std::string("\x00\x00", 2))},
      {"record shorter than its fields", Patched(good, 10, std::string("\x10\x00", 2))},
      {"date of 3 bytes", Patched(good, 32 + 5 * 32 + 16, "\x03")},
      {"field of width 0", Patched(good, 32 + 16, std::string("\x00", 1))},
      {"numeric of width 99", Patched(good, 32 + 32 + 16, "\x63")},
      {"field without a name", Patched(good, 32, std::string("\x00", 1))},
      {"count past the end", Patched(good, 4, std::string("\xff\xff\xff\xff", 4))},
  };
  for (const auto& c : cases) {
    WriteFile(s / "bad.dbf", c.bytes);
    // A table whose memo file is missing does not open either, so the memo must be present for the
    // failure to come from the damaged table. The first pass copies it and later ones find it
    // there.
    ASSERT_TRUE(corvanta::FileSys::CopyFile(s / "fox_memo.fpt", s / "bad.fpt", false) ||
                corvanta::FileSys::FileExists(s / "bad.fpt"));
    EXPECT_EQ(OpenAndScan(s, s / "bad"), -1) << c.what;
    EXPECT_EQ(ReadFile(s / "bad.dbf"), c.bytes) << c.what;
  }
  EXPECT_EQ(s.env().OpenFiles(), 0);
}

TEST(DbfDamage, DamagedMemoFiles) {
  DbfSession s;
  s.CopyFixture("fox_memo");
  const std::string fpt = ReadFile(s / "fox_memo.fpt");
  // Damage to the memo header stops the open, while damage among the memos still lets all four
  // rows be scanned. The header holds the next free block at 0 and the block size at 6, and memos
  // start at 512 with their length four bytes in.
  struct Case {
    const char* what;
    std::string bytes;  // the .fpt
    int rows;           // -1: the table does not open
  } cases[] = {
      {"cut to 100 bytes", fpt.substr(0, 100), -1},
      {"block size 0", Patched(fpt, 6, std::string("\0\0", 2)), -1},
      {"next free block inside the header", Patched(fpt, 0, std::string("\0\0\0\1", 4)), -1},
      {"memos cut off", fpt.substr(0, 600), 4},
      {"memo length past the end", Patched(fpt, 512 + 4, std::string("\x7f\xff\xff\xff", 4)), 4},
  };
  for (const auto& c : cases) {
    WriteFile(s / "fox_memo.fpt", c.bytes);
    EXPECT_EQ(OpenAndScan(s, s / "fox_memo"), c.rows) << c.what;
  }
  // A memo that cannot be read gives empty text; the other fields read as they are.
  WriteFile(s / "fox_memo.fpt", fpt.substr(0, 600));
  Data4 t = mOpen(s.handle(), s / "fox_memo", "");
  ASSERT_EQ(d4go(t, 3), kDbOk);
  std::string v = "x";
  fetch(t, "notes", v);
  EXPECT_EQ(v, "");
  fetch(t, "name", v);
  EXPECT_EQ(v, "Gamma");
  d4close(t);
  ASSERT_TRUE(corvanta::FileSys::DeleteFile(s / "fox_memo.fpt"));
  EXPECT_EQ(mOpen(s.handle(), s / "fox_memo", ""), 0u);  // its memo file is missing
}

// A memo file whose header claims an earlier next free block than its memos use: new memos
// go after the last one, so that no row's memo is overwritten.
TEST(DbfDamage, NewMemosNeverOverwriteOldOnes) {
  DbfSession s;
  s.CopyFixture("fox_memo");
  const auto memos = [&] {
    std::vector<std::string> texts;
    Data4 t = mOpen(s.handle(), s / "fox_memo", "");
    // emplace_back returns the new string, which fetch then fills.
    for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) fetch(t, "notes", texts.emplace_back());
    d4close(t);
    return texts;
  };
  std::vector<std::string> before = memos();
  const std::string fpt = ReadFile(s / "fox_memo.fpt");
  const unsigned blockSize = static_cast<unsigned char>(fpt[6]) << 8 | static_cast<unsigned char>(fpt[7]);
  // The first block after the 512-byte header, rounded up: with 64-byte blocks, (512 + 63) / 64 =
  // 8. Patching this in as the next free block claims that no memo exists yet, so trusting it
  // would overwrite the first one.
  const unsigned first = (512 + blockSize - 1) / blockSize;
  WriteFile(s / "fox_memo.fpt", Patched(fpt, 0, std::string{0, 0, 0, static_cast<char>(first)}));
  Data4 t = mOpen(s.handle(), s / "fox_memo", "");
  ASSERT_EQ(d4go(t, 4), kDbOk);
  replace(t, "notes", "a new note for the last row");
  d4close(t);
  before.back() = "a new note for the last row";
  EXPECT_EQ(memos(), before);
}

// A memo reference too large for a block number reads as no memo, not as another row's.
TEST(DbfDamage, MemoReferencePastTheBlockRangeIsNoMemo) {
  DbfSession s;
  s.CopyFixture("fox_memo");
  std::string dbf = ReadFile(s / "fox_memo.dbf");
  const std::size_t headerLength = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
  const std::size_t recordLength = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
  const std::size_t notes = 51;  // the memo field's offset in the record
  const std::string first = dbf.substr(headerLength + notes, 10);
  const unsigned long long block = std::stoull(first);
  ASSERT_GT(block, 0u);
  // Adding 2^32 gives a number whose low 32 bits are still row 1's block, for example 8 becomes
  // 4294967304. If the reference were cut to 32 bits, row 2 would show row 1's memo. The text is
  // padded to the field's ten characters.
  std::string wrapped = std::to_string(block + (1ull << 32));
  wrapped.insert(0, 10 - wrapped.size(), ' ');
  WriteFile(s / "fox_memo.dbf", Patched(dbf, headerLength + recordLength + notes, wrapped));
  Data4 t = mOpen(s.handle(), s / "fox_memo", "");
  std::string v = "x";
  ASSERT_EQ(d4go(t, 2), kDbOk);
  fetch(t, "notes", v);
  EXPECT_EQ(v, "");
  d4close(t);
}

TEST(DbfDamage, DamagedIndexFailsTheOpen) {
  DbfSession s;
  s.CopyFixture("db3_plain");
  // The index is opened along with the table of the same name, so a damaged one fails the open
  // even when no tag is asked for.
  for (const std::string& cdx : {std::string(), std::string(700, 'x'), std::string(1024, '\0')}) {
    WriteFile(s / "db3_plain.cdx", cdx);
    EXPECT_EQ(mOpen(s.handle(), s / "db3_plain", ""), 0u);
    EXPECT_EQ(mOpen(s.handle(), s / "db3_plain", "code"), 0u);
  }
  EXPECT_EQ(s.env().OpenFiles(), 0);
}

TEST(DbfDamage, FixCorruptDbfRepairsCountAndEndMark) {
  DbfSession s;
  s.CopyFixture("db3_plain");  // 2 rows of 19 bytes
  std::string good = ReadFile(s / "db3_plain.dbf");
  if (!good.empty() && good.back() == '\x1a') good.pop_back();
  // One byte is enough here because this header is shorter than 256 bytes; the size check below
  // would fail otherwise.
  const std::size_t headerLength = static_cast<unsigned char>(good[8]);
  const std::size_t record = 19;
  ASSERT_EQ(good.size(), headerLength + 2 * record);
  const std::string row = good.substr(headerLength, record);
  // The expected rows follow from the data, not from the stored count: 7 bytes of a 19-byte record
  // are dropped. In the garbage case the size alone would allow (38 + 41) / 19 = 4 rows, but the
  // end mark stops the count at 2.
  struct Case {
    const char* what;
    std::string bytes;
    int rows;
  } cases[] = {
      {"count too high", Patched(good, 4, std::string("\x09\0\0\0", 4)), 2},
      {"count too low", Patched(good + row, 4, std::string("\x01\0\0\0", 4)), 3},
      {"partial last record", Patched(good + row.substr(0, 7), 4, std::string("\x07\0\0\0", 4)), 2},
      {"end mark and garbage", Patched(good + "\x1a" + std::string(40, 'z'), 4, std::string("\x05\0\0\0", 4)), 2},
      {"no end mark", good, 2},
      {"sound already", good + "\x1a", 2},
  };
  for (const auto& c : cases) {
    WriteFile(s / "t.dbf", c.bytes);
    WriteFile(s / "t.cdx", "stale");
    FixCorruptDbf(s / "t.dbf", 0);
    // The placeholder index has to go before the scan, since an unreadable one would make the open
    // fail.
    ASSERT_TRUE(corvanta::FileSys::DeleteFile(s / "t.cdx"));
    const std::string fixed = ReadFile(s / "t.dbf");
    EXPECT_EQ(fixed.size(), headerLength + c.rows * record + 1) << c.what;
    EXPECT_EQ(fixed.back(), '\x1a') << c.what;
    EXPECT_EQ(OpenAndScan(s, s / "t"), c.rows) << c.what;
  }
  EXPECT_EQ(FixCorruptDbf(s / "missing.dbf", 0), kDbError);
  // A file that is not a table is refused and keeps its bytes, so a wrong path does no harm to its
  // contents.
  WriteFile(s / "junk.dbf", "not a table at all");
  EXPECT_EQ(FixCorruptDbf(s / "junk.dbf", 0), kDbError);
  EXPECT_EQ(ReadFile(s / "junk.dbf"), "not a table at all");
}
