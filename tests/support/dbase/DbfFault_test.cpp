/*
 * Makes writes or reads fail at a chosen point during ordinary table changes, then heals the file
 * layer and opens the table again to see what reached the disk. Except in the disk-full test, the
 * table is built and closed before the failure is armed, so the failure hits only the change under
 * test. The write tests that count up let one more write through each round until a run succeeds.
 * The disk-full test limits the file size instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CodeBase.h"
#include "support/FileSys.h"
#include "support/Util.h"
#include "testsupport/DbfBytes.h"
#include "testsupport/DbfSession.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/Python.h"
#include "testsupport/TempDir.h"

using namespace corvanta;
using corvanta::test::DbfSession;
using corvanta::test::FieldList;

namespace {

std::string Fetch(Data4 t, const std::string& field) {
  std::string out;
  fetch(t, field, out);
  return out;
}

// Row i holds name "row<i>", qty i and memo "memo<i>", so a test can tell from the record number
// what belongs in it. A null tag builds no index. The close puts the rows on disk before a caller
// arms a failure.
void MakeTable(DbfSession& s, int rows, const char* tag) {
  FieldList fields({"name:C:10", "qty:N:6", "notes:M"});
  Tag4Info tags[] = {{tag, "name", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  Data4 t = d4create(s.handle(), (s / "t").c_str(), fields.get(), tag ? tags : nullptr);
  ASSERT_NE(t, 0u);
  for (int i = 1; i <= rows; ++i) {
    ASSERT_EQ(d4appendBlank(t), kDbOk);
    replace(t, "name", "row" + std::to_string(i));
    ireplace(t, "qty", i);
    replace(t, "notes", "memo" + std::to_string(i));
  }
  ASSERT_EQ(d4close(t), kDbOk);
}

// python3-dbfread reads the table without complaint.
bool DbfreadReads(const std::string& path) {
  int status = 0;
  corvanta::test::RunPython("import sys, dbfread\nlist(dbfread.DBF(sys.argv[1]))\n", {path}, status);
  return status == 0;
}

}  // namespace

// Every write of a change is failed in turn (cleanly, or torn half-way): afterwards the
// table opens, holds each row either as it was or as changed, and other programs read it.
TEST(DbfFault, AFailedWriteNeverCorruptsTheTable) {
  for (const bool torn : {false, true}) {
    for (const char* tag : {static_cast<const char*>(nullptr), "NAME"}) {
      // Needs no upper bound: the loop ends with the first run in which no write failed, however
      // many writes the change takes.
      for (int n = 0;; ++n) {
        SCOPED_TRACE(std::string(torn ? "torn" : "clean") + (tag ? " indexed" : "") + " write " + std::to_string(n));
        DbfSession s;
        MakeTable(s, 3, tag);
        s.env().FailWritesAfter(n, torn);
        Data4 t = mOpen(s.handle(), s / "t", tag ? tag : "");
        ASSERT_NE(t, 0u);
        d4go(t, 1);
        replace(t, "name", "changed");
        replace(t, "notes", "a changed memo");
        for (const char* name : {"new1", "new2"}) {
          d4appendBlank(t);
          replace(t, "name", name);
          ireplace(t, "qty", 9);
          replace(t, "notes", std::string("memo of ") + name);
        }
        d4close(t);
        const bool allWritten = s.env().FailedWrites() == 0;
        s.env().Heal();
        EXPECT_EQ(s.env().OpenFiles(), 0);
        // The index is rebuilt by whoever finds it stale; the table itself must be sound.
        if (tag) corvanta::FileSys::DeleteFile(s / "t.cdx");

        t = mOpen(s.handle(), s / "t", "");
        ASSERT_NE(t, 0u);
        const int count = d4recCount(t);
        EXPECT_TRUE(count >= 3 && count <= 5) << count;
        ASSERT_EQ(d4go(t, 1), kDbOk);
        // Name and memo are checked apart, so a new memo beside the old name passes: they are
        // written separately, and either write can be the one that failed.
        const std::string first = Fetch(t, "name"), memo = Fetch(t, "notes");
        EXPECT_TRUE((first == "row1" || first == "changed")) << first;
        EXPECT_TRUE(memo == "memo1" || memo == "a changed memo") << memo;
        for (int rec = 2; rec <= 3; ++rec) {
          ASSERT_EQ(d4go(t, rec), kDbOk);
          EXPECT_EQ(Fetch(t, "name"), "row" + std::to_string(rec));
          EXPECT_EQ(Fetch(t, "notes"), "memo" + std::to_string(rec));
        }
        for (int rec = 4; rec <= count; ++rec) {
          ASSERT_EQ(d4go(t, rec), kDbOk);
          // Record 4 can only be "new1" and record 5 "new2". Blanks pass, as an append may get
          // through without its values, but a memo must belong to its own row's name.
          const std::string name = Fetch(t, "name");
          EXPECT_TRUE(name == "" || name == "new" + std::to_string(rec - 3)) << name;
          const std::string notes = Fetch(t, "notes");
          EXPECT_TRUE(notes == "" || notes == "memo of " + name) << notes;
        }
        if (allWritten) {
          EXPECT_EQ(count, 5);
          EXPECT_EQ(first, "changed");
        }
        d4close(t);
        EXPECT_TRUE(DbfreadReads(s / "t.dbf"));
        if (allWritten) break;
      }
    }
  }
}

// The failure sticks to the open table: healing the file layer does not make it writable again,
// and the close reports the error too. A new open gives a usable table with the row as it was.
TEST(DbfFault, AfterAFailedWriteTheTableRefusesChanges) {
  DbfSession s;
  MakeTable(s, 2, nullptr);
  Data4 t = mOpen(s.handle(), s / "t", "");
  ASSERT_EQ(d4go(t, 1), kDbOk);
  replace(t, "name", "lost");
  s.env().FailWritesAfter(0);
  // Leaving the row is what writes the pending replace, so the skip returns the error.
  EXPECT_EQ(d4skip(t, 1), kDbError);
  s.env().Heal();
  EXPECT_EQ(d4appendBlank(t), kDbError);
  EXPECT_EQ(d4delete(t), kDbError);
  EXPECT_EQ(d4pack(t), kDbError);
  const int writes = s.env().Writes();
  EXPECT_EQ(d4close(t), kDbError);
  EXPECT_EQ(s.env().Writes(), writes);  // nothing more is written
  t = mOpen(s.handle(), s / "t", "");
  ASSERT_EQ(d4top(t), kDbOk);
  EXPECT_EQ(Fetch(t, "name"), "row1");
  EXPECT_EQ(d4recCount(t), 2);
}

// Lets n reads through. Either the open then fails or the scan ends with kDbError, never with
// kDbEof, which would pass a shortened table off as whole.
TEST(DbfFault, ShortReadsEndTheScanWithoutGarbage) {
  DbfSession s;
  MakeTable(s, 10000, nullptr);  // five read blocks
  for (int n : {0, 1, 2, 3, 4, 6, 8}) {
    s.env().FailReadsAfter(n);
    Data4 t = mOpen(s.handle(), s / "t", "");
    int seen = 0, rc = kDbError;
    if (t != 0) {
      for (rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) {
        ++seen;
        // qty was set to the record number, so a buffer filled only in part would show here.
        EXPECT_EQ(ifetch(t, "qty"), d4recNo(t));
      }
      d4close(t);
    }
    s.env().Heal();
    EXPECT_LT(seen, 10000) << n;
    EXPECT_TRUE(t == 0 || rc == kDbError) << n;
  }
  EXPECT_EQ(s.env().OpenFiles(), 0);
}

TEST(DbfFault, AFailedPackLeavesTheTableAsItWas) {
  for (int n = 0;; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    DbfSession s;
    MakeTable(s, 5, nullptr);
    Data4 t = mOpen(s.handle(), s / "t", "");
    for (int rec : {2, 4}) {
      ASSERT_EQ(d4go(t, rec), kDbOk);
      d4delete(t);
    }
    // Moves off record 4 so that its delete mark is written before writes start to fail; the check
    // below expects "*row4" even for n = 0.
    ASSERT_EQ(d4top(t), kDbOk);
    s.env().FailWritesAfter(n);
    const bool packed = d4pack(t) == kDbOk;
    d4close(t);
    s.env().Heal();
    EXPECT_FALSE(corvanta::FileSys::FileExists(s / "t.dbf.pack"));
    t = mOpen(s.handle(), s / "t", "");
    ASSERT_NE(t, 0u);
    std::vector<std::string> rows;
    for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) rows.push_back((d4deleted(t) ? "*" : "") + Fetch(t, "name"));
    if (packed) {
      EXPECT_EQ(rows, (std::vector<std::string>{"row1", "row3", "row5"}));
      break;
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"row1", "*row2", "row3", "*row4", "row5"}));
    d4close(t);
  }
}

// Appends that fail half-way because the disk is full, before or after a block of them went
// out: the header counts exactly the whole records in the file, so a repair that counts them
// (FixCorruptDbf) and other programs (dbfread reads to the end mark, not to the count) find
// the rows that were written, and no torn one.
TEST(DbfFault, AFailedAppendLeavesAHeaderThatCountsTheRecordsInTheFile) {
  constexpr int kRows = 130000;  // 17-byte records: 2.1 MiB, and appends go out in 1 MiB blocks
  struct Case {
    std::uint64_t room;  // what the table may grow by
    std::uint32_t kept;  // records counted afterwards
  };
  // A record is 1 + 10 + 6 = 17 bytes. With room for 1 byte or 512 KiB the first block does not
  // fit and nothing counts. With 1.5 MiB one block fits: 61681 records are 1048577 bytes, the
  // first whole number of records to reach 1 MiB, and the 524287 bytes left are too few for the
  // second.
  const Case cases[] = {{1, 0}, {524288, 0}, {1048576 + 524288, 61681}};
  for (const Case& k : cases) {
    SCOPED_TRACE("room " + std::to_string(k.room));
    DbfSession s;
    FieldList fields({"name:C:10", "qty:N:6"});
    Data4 t = d4create(s.handle(), (s / "t").c_str(), fields.get(), nullptr);
    ASSERT_NE(t, 0u);
    // An empty table is its header and a one-byte end mark; the room is counted from where the
    // first record goes.
    const std::uint64_t headerBytes = corvanta::test::ReadFile(s / "t.dbf").size() - 1;
    int appended = 0;
    {
      // The limit ends with this scope, so the close must stand inside it to meet the full disk,
      // while the repair and Python run without it.
      const corvanta::test::FileSizeLimit full(headerBytes + k.room);
      for (; appended < kRows && d4appendBlank(t) == kDbOk; ++appended) {
        replace(t, "name", "row" + std::to_string(appended + 1));
        ireplace(t, "qty", appended + 1);
      }
      EXPECT_EQ(d4close(t), kDbError);
    }
    const auto counts = corvanta::test::ReadDbfCounts(s / "t.dbf");
    EXPECT_EQ(counts.header, k.kept);
    EXPECT_EQ(counts.whole, counts.header);
    // More appends returned kDbOk than records were kept, since rows wait in memory until their
    // block goes out.
    EXPECT_LT(counts.header, static_cast<std::uint32_t>(appended));
    EXPECT_EQ(FixCorruptDbf(s / "t.dbf", 0), kDbOk);
    EXPECT_EQ(corvanta::test::ReadDbfCounts(s / "t.dbf").header, k.kept) << "a repair finds no more rows";
    int status = -1;
    const std::string out = corvanta::test::RunPython(
        "import sys, dbfread\n"
        "rows = list(dbfread.DBF(sys.argv[1]))\n"
        "print(len(rows), all(r['NAME'] == 'row%d' % r['QTY'] for r in rows))\n",
        {s / "t.dbf"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, std::to_string(k.kept) + " True\n");
  }
}
