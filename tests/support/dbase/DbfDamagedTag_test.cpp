// A damaged index tag under a table: moves and seeks give kDbError with a report, never a
// shorter table or "not found"; a pack or reindex over it leaves a sound index.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CdxTestBytes.h"
#include "support/CodeBase.h"
#include "support/Util.h"
#include "support/dbase/Table.h"
#include "testsupport/DbfSession.h"

namespace corvanta {
namespace {

using dbase::test::Get16;
using dbase::test::Get32;
using dbase::test::Put16;
using dbase::test::Put32;
using dbase::test::PutBE32;
using test::DbfSession;
using test::FieldList;
using test::ReadFile;
using test::WriteFile;

constexpr int kRows = 3000;
constexpr std::uint32_t kDirectoryRoot = 1024;
constexpr std::uint32_t kNameHeader = 1536;  // the first tag's header
constexpr std::size_t kNameLength = 10;

std::string Name(int i) {
  std::string n = std::to_string(i);
  return "K" + std::string(4 - n.size(), '0') + n;
}

std::uint32_t GetBE32(const std::string& f, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(f[at + i]);
  return v;
}

// Interior entries: the key, then record number and child, both big-endian.
std::size_t ChildAt(std::uint32_t node, std::size_t i) { return node + 12 + i * (kNameLength + 8) + kNameLength + 4; }

// The path of nodes a seek of `key` walks in the NAME tag, from the root to the leaf, and
// the entry taken in each interior node.
struct Path {
  std::vector<std::uint32_t> nodes;
  std::vector<std::size_t> entries;
};

Path SeekPath(const std::string& cdx, const std::string& key) {
  Path path;
  std::uint32_t node = Get32(cdx, kNameHeader);
  while ((Get16(cdx, node) & 2) == 0) {
    const std::size_t count = Get16(cdx, node + 2);
    std::size_t i = 0;
    while (i + 1 < count && cdx.compare(node + 12 + i * (kNameLength + 8), key.size(), key) < 0) ++i;
    path.nodes.push_back(node);
    path.entries.push_back(i);
    node = GetBE32(cdx, ChildAt(node, i));
  }
  path.nodes.push_back(node);
  return path;
}

// A table of kRows rows, NAME "K0000".."K2999" in record order and N their number, with
// the tags NAME and NUM built at once.
std::string MakeTable(DbfSession& s) {
  const std::string path = s / "t";
  const FieldList fields({"NAME:C:10:0", "N:N:6:0"});
  Data4 t = d4create(s.handle(), path.c_str(), fields.get(), nullptr);
  for (int i = 0; i < kRows; ++i) {
    d4appendBlank(t);
    replace(t, "name", Name(i));
    ireplace(t, "n", i);
  }
  EXPECT_EQ(d4close(t), kDbOk);
  const Tag4Info tags[] = {{"NAME", "name", nullptr, 0, 0}, {"NUM", "n", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  EXPECT_EQ(CreateIndex(s.handle(), path, tags), kDbOk);
  return path;
}

// What a damage breaks: the forward scan (d4top, d4skip), the backward one (d4bottom,
// d4skip -1) and the seek of "K1500". The others must still give every row.
struct Damage {
  const char* what;
  bool scanFails, backFails, seekFails;
  std::function<void(std::string&)> apply;
};

std::vector<Damage> Damages(const std::string& cdx) {
  const Path p = SeekPath(cdx, Name(1500));
  const std::uint32_t root = p.nodes.front();
  const std::uint32_t leaf = p.nodes.back();
  const std::uint32_t parent = p.nodes[p.nodes.size() - 2];
  const std::size_t entry = p.entries.back();
  const std::uint32_t leftLeaf = Get32(cdx, leaf + 4);
  EXPECT_GE(p.nodes.size(), 2u);
  EXPECT_GT(p.entries.front(), 0u);
  EXPECT_NE(leftLeaf, 0xFFFFFFFFu);
  return {
      {"leaf of unknown kind", true, true, true, [=](std::string& f) { Put16(f, leaf, 0x40); }},
      // Backwards the walk reaches the first row and then cannot land on it.
      {"first child bent onto the tag directory", true, true, false,
       [=](std::string& f) { PutBE32(f, ChildAt(root, 0), kDirectoryRoot); }},
      {"child bent onto the tag directory", false, false, true,
       [=](std::string& f) { PutBE32(f, ChildAt(parent, entry), kDirectoryRoot); }},
      {"child bent past the end", false, false, true, [=](std::string& f) { PutBE32(f, ChildAt(parent, entry), 0x7FFFFE00); }},
      {"sibling bent onto the tag directory", true, false, false, [=](std::string& f) { Put32(f, leftLeaf + 8, kDirectoryRoot); }},
      {"sibling pointing back", true, false, false, [=](std::string& f) { Put32(f, leftLeaf + 8, Get32(f, leftLeaf + 4)); }},
  };
}

// Every row in tag order, as a fresh session sees it: the names, or {"error"} on a failed move.
std::vector<std::string> ScanInTag(const std::string& path, const std::string& tag) {
  DbfSession fresh;
  Data4 t = mOpen(fresh.handle(), path, tag);
  if (t == 0) return {"not opened"};
  std::vector<std::string> names;
  int rc = d4top(t);
  for (; rc == kDbOk; rc = d4skip(t, 1)) fetch(t, "name", names.emplace_back());
  if (rc != kDbEof) names = {"error"};
  d4close(t);
  return names;
}

// Rows counted by a scan and the result that ended it.
struct Scan {
  int rows = 0;
  int rc = kDbOk;
};

Scan Walk(Data4 t, bool forward) {
  Scan scan;
  scan.rc = forward ? d4top(t) : d4bottom(t);
  for (; scan.rc == kDbOk && scan.rows <= kRows; scan.rc = d4skip(t, forward ? 1 : -1)) ++scan.rows;
  return scan;
}

void ExpectScan(const Scan& scan, bool fails, const char* way) {
  if (fails) {
    EXPECT_EQ(scan.rc, kDbError) << way << " after " << scan.rows << " rows";
    EXPECT_LE(scan.rows, kRows) << way;
  } else {
    EXPECT_EQ(scan.rc, way[0] == 'f' ? kDbEof : kDbBof) << way << " after " << scan.rows << " rows";
    EXPECT_EQ(scan.rows, kRows) << way;
  }
}

TEST(DbfDamagedTag, MovesAndSeeksGiveAnErrorAndAReport) {
  DbfSession s;
  const std::string path = MakeTable(s);
  const std::string sound = ReadFile(path + ".cdx");
  std::vector<std::string> reports;
  code4setErrorCallback(s.handle(), [&](const std::string& m) { reports.push_back(m); });
  code4errFieldName(s.handle(), 0);  // damage is reported whatever this says
  for (const Damage& d : Damages(sound)) {
    SCOPED_TRACE(d.what);
    std::string cdx = sound;
    d.apply(cdx);
    WriteFile(path + ".cdx", cdx);
    reports.clear();
    code4errorCode(s.handle(), 0);

    Data4 t = mOpen(s.handle(), path, "name");
    ASSERT_NE(t, 0u);
    ExpectScan(Walk(t, true), d.scanFails, "forward");
    ExpectScan(Walk(t, false), d.backFails, "backward");
    EXPECT_EQ(d4seek(t, Name(1500).c_str()), d.seekFails ? kDbError : kDbOk);
    if (d.seekFails) {
      EXPECT_EQ(d4recNo(t), 0);
    }
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports[0].find("damaged index"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("NAME"), std::string::npos) << reports[0];
    EXPECT_EQ(code4errorCode(s.handle(), 0), kDbError);
    d4close(t);
    // The other tag and natural order are whole.
    EXPECT_EQ(ScanInTag(path, "num").size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(ScanInTag(path, "").size(), static_cast<std::size_t>(kRows));
  }
}

// A pack or a reindex frees the old trees: only pages proved to be theirs, so the rebuilt
// tags and the tag directory stand in a sound file, also after many appends that reuse pages.
TEST(DbfDamagedTag, PackAndReindexOverADamagedTagLeaveASoundIndex) {
  for (const bool pack : {true, false}) {
    DbfSession s;
    const std::string path = MakeTable(s);
    const std::string sound = ReadFile(path + ".cdx");
    const std::string soundTable = ReadFile(path + ".dbf");
    for (const Damage& d : Damages(sound)) {
      SCOPED_TRACE(std::string(d.what) + (pack ? ", pack" : ", reindex"));
      std::string cdx = sound;
      d.apply(cdx);
      WriteFile(path + ".cdx", cdx);

      Data4 t = mOpen(s.handle(), path, "");
      ASSERT_NE(t, 0u);
      if (pack) {
        EXPECT_EQ(d4pack(t), kDbOk);
      } else {
        d4close(t);
        const Tag4Info tags[] = {{"NAME", "name", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
        EXPECT_EQ(CreateIndex(s.handle(), path, tags), kDbOk);
        t = mOpen(s.handle(), path, "");
        ASSERT_NE(t, 0u);
      }
      for (int i = kRows; i < kRows + 1500; ++i) {
        ASSERT_EQ(d4appendBlank(t), kDbOk) << i;
        replace(t, "name", Name(i));
        ireplace(t, "n", i);
      }
      EXPECT_EQ(d4close(t), kDbOk);

      std::vector<std::string> expected;
      for (int i = 0; i < kRows + 1500; ++i) expected.push_back(Name(i));
      EXPECT_EQ(ScanInTag(path, "name"), expected);
      EXPECT_EQ(ScanInTag(path, "num"), expected);
      std::string error;
      dbase::TableOptions readOnly;
      readOnly.readOnly = true;
      auto table = dbase::Table::Open(dbase::Env::Default(), path + ".dbf", readOnly, error);
      ASSERT_TRUE(table) << error;
      EXPECT_EQ(table->TagNames(), (std::vector<std::string>{"NAME", "NUM"}));
      for (const std::string& name : table->TagNames()) {
        dbase::CdxTag* tag = table->Index()->FindTag(name);
        EXPECT_TRUE(tag->Verify(&error)) << name << ": " << error;
        EXPECT_EQ(tag->Count(), kRows + 1500) << name;
      }
      table.reset();
      WriteFile(path + ".dbf", soundTable);
    }
  }
}

}  // namespace
}  // namespace corvanta

namespace corvanta {
namespace {

// The header of the tag with that expression, found by its expression pool.
std::uint32_t HeaderOf(const std::string& cdx, const std::string& expression) {
  const std::string pool = expression + std::string(1, '\0');
  for (std::uint32_t h = 1024; h + 1024 <= cdx.size(); h += 512)
    if (cdx.compare(h + 512, pool.size(), pool) == 0) return h;
  ADD_FAILURE() << "no tag of " << expression;
  return 0;
}

// A child pointer of NAME bent onto a leaf of LOW, a tag of the same key form: a change of
// a row whose key lies there is refused, and LOW is not written through it.
TEST(DbfDamagedTag, AChangeNeverWritesIntoAnotherTagThroughABentPointer) {
  DbfSession s;
  const std::string path = MakeTable(s);
  const Tag4Info low[] = {{"LOW", "LOWER(name)", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  ASSERT_EQ(CheckForTag(s.handle(), path, low), kDbOk);
  std::string cdx = ReadFile(path + ".cdx");
  std::uint32_t lowLeaf = Get32(cdx, HeaderOf(cdx, "LOWER(name)"));
  while ((Get16(cdx, lowLeaf) & 2) == 0) lowLeaf = GetBE32(cdx, ChildAt(lowLeaf, 0));
  const Path p = SeekPath(cdx, Name(1500));
  PutBE32(cdx, ChildAt(p.nodes[p.nodes.size() - 2], p.entries.back()), lowLeaf);
  WriteFile(path + ".cdx", cdx);

  Data4 t = mOpen(s.handle(), path, "");
  ASSERT_NE(t, 0u);
  ASSERT_EQ(d4go(t, 1501), kDbOk);
  replace(t, "name", Name(1500) + "X");
  EXPECT_EQ(d4go(t, 1), kDbError);  // writing the row's keys failed
  EXPECT_EQ(d4close(t), kDbError);
  // The record went out before its keys (as always); LOW took its new key in its own tree.
  std::vector<std::string> expected;
  for (int i = 0; i < kRows; ++i) expected.push_back(i == 1500 ? Name(i) + "X" : Name(i));
  EXPECT_EQ(ScanInTag(path, "low"), expected);
  EXPECT_EQ(ScanInTag(path, ""), expected);
  dbase::TableOptions readOnly;
  readOnly.readOnly = true;
  std::string error;
  auto table = dbase::Table::Open(dbase::Env::Default(), path + ".dbf", readOnly, error);
  ASSERT_TRUE(table) << error;
  EXPECT_TRUE(table->Index()->FindTag("LOW")->Verify(&error)) << error;
}

}  // namespace
}  // namespace corvanta
