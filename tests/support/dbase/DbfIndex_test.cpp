/*
 * Puts index tags on tables and checks that walks and seeks in tag order land on the right
 * records, also after changes, packs and reindexes. All tests but the last fill a table from the
 * same six rows, close it, index it by path and open it again with a tag, so the expected record
 * numbers follow from the order of those rows. The last one builds a larger table and watches the
 * size of its index file.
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

namespace {

// Gives a key of four characters: {"D", true, 3} becomes "D1 3" and level 10 "D110". STR pads on
// the left, so level 3 sorts before level 10; without the blank it would come after.
const char* kShipServ = "market+IIF(letter,\"1\",\"0\")+STR(svc_level,2)";

std::string Fetch(Data4 t, const std::string& field) {
  std::string out;
  fetch(t, field, out);
  return out;
}

struct Row {
  const char* market;
  bool letter;
  int level;
  double zone;
  const char* postal;
};

// A Tail-like table with the rows given, closed again.
void MakeTail(DbfSession& s, const std::string& name, const std::vector<Row>& rows) {
  FieldList fields({"market:C:1", "letter:L", "svc_level:N:2", "zone:N:6:2", "postal:C:6"});
  Data4 t = d4create(s.handle(), (s / name).c_str(), fields.get(), nullptr);
  ASSERT_NE(t, 0u);
  for (const Row& r : rows) {
    ASSERT_EQ(d4appendBlank(t), kDbOk);
    replace(t, "market", r.market);
    treplace(t, "letter", r.letter);
    ireplace(t, "svc_level", r.level);
    dreplace(t, "zone", r.zone);
    replace(t, "postal", r.postal);
  }
  d4close(t);
}

// Records 1 to 6 in this order; the tests rely on their overlaps. Records 2 and 5 share the
// ShipServ key "D1 3", records 1 and 5 the zone 7, and the postal "K1A" is the beginning of
// "K1A0B1". Changing a row changes expected numbers in several tests.
const std::vector<Row> kRows = {
    {"S", false, 2, 7, "90210"}, {"D", true, 3, -1.5, "K1A0B1"}, {"D", false, 3, 12, "M5V"},
    {"I", true, 1, 0, ""},       {"D", true, 3, 7, "K1A"},       {"D", true, 10, 250.25, "H2X"},
};

void Index(DbfSession& s, const std::string& name, const char* tag, const char* expr) {
  Tag4Info tags[] = {{tag, expr, nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  EXPECT_EQ(CreateIndex(s.handle(), s / name, tags), kDbOk);
}

std::vector<int> Order(Data4 t) {
  std::vector<int> recs;
  for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) recs.push_back(d4recNo(t));
  return recs;
}

}  // namespace

TEST(DbfIndex, CompoundKeyOfTheExpansionOrdersAndSeeks) {
  DbfSession s;
  MakeTail(s, "tail", kRows);
  Index(s, "tail", "ShipServ", kShipServ);
  Data4 t = mOpen(s.handle(), s / "tail", "shipserv");
  ASSERT_NE(t, 0u);
  // Keys: "D0 3" (3), "D1 3" (2, 5), "D110" (6), "I1 1" (4), "S0 2" (1).
  EXPECT_EQ(Order(t), (std::vector<int>{3, 2, 5, 6, 4, 1}));

  // Of equal keys the seek finds the lowest record number first, here 2 before 5.
  EXPECT_EQ(seek(t, "D1 3"), kDbOk);
  EXPECT_EQ(d4recNo(t), 2);
  EXPECT_EQ(d4seekNext(t, "D1 3"), kDbOk);
  EXPECT_EQ(d4recNo(t), 5);
  EXPECT_NE(d4seekNext(t, "D1 3"), kDbOk);  // the next row has another key
  EXPECT_EQ(d4recNo(t), 6);

  EXPECT_EQ(d4seek(t, "D1"), kDbOk);  // a shorter key matches as a prefix
  EXPECT_EQ(d4recNo(t), 2);
  // "D1 4" would stand between "D1 3" and "D110", so the seek stops on the next key, record 6.
  // Past the last key, as with "Z", there is no row to stand on and the record number is 0.
  EXPECT_EQ(d4seek(t, "D1 4"), kDbAfter);
  EXPECT_EQ(d4recNo(t), 6);
  EXPECT_EQ(d4seek(t, "Z"), kDbEof);
  EXPECT_EQ(d4recNo(t), 0);

  EXPECT_EQ(d4bottom(t), kDbOk);
  EXPECT_EQ(d4recNo(t), 1);
  EXPECT_EQ(d4skip(t, -1), kDbOk);
  EXPECT_EQ(d4recNo(t), 4);
  EXPECT_EQ(d4go(t, 5), kDbOk);  // skipping goes on in tag order from any row
  EXPECT_EQ(d4skip(t, 1), kDbOk);
  EXPECT_EQ(d4recNo(t), 6);
  EXPECT_EQ(d4top(t), kDbOk);
  EXPECT_EQ(d4skip(t, -1), kDbBof);
  d4close(t);
}

TEST(DbfIndex, NumericTagSeeksWithTheDecimalText) {
  DbfSession s;
  MakeTail(s, "ship", kRows);
  Index(s, "ship", "Zone", "Zone");
  Data4 t = mOpen(s.handle(), s / "ship", "ZONE");
  ASSERT_NE(t, 0u);
  std::vector<double> zones;
  for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) zones.push_back(dfetch(t, "zone"));
  EXPECT_EQ(zones, (std::vector<double>{-1.5, 0, 7, 7, 12, 250.25}));
  // The text is compared as a number: "  7.00" finds the same row as "7". For 8 the next zone is
  // 12, so the result is kDbAfter on record 3; 251 is above the largest, 250.25, and gives kDbEof.
  struct Case {
    const char* text;
    int result;
    int recno;
  } cases[] = {{"7", kDbOk, 1}, {"  7.00", kDbOk, 1}, {"-1.5", kDbOk, 2}, {"0", kDbOk, 4},
               {"8", kDbAfter, 3}, {"251", kDbEof, 0}, {"250.25", kDbOk, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(d4seek(t, c.text), c.result) << c.text;
    EXPECT_EQ(d4recNo(t), c.recno) << c.text;
  }
  // The loop ended on record 6, so this seek goes back to the first 7 before asking for the next
  // one.
  EXPECT_EQ(d4seek(t, "7"), kDbOk);
  EXPECT_EQ(d4seekNext(t, "7"), kDbOk);
  EXPECT_EQ(d4recNo(t), 5);
}

TEST(DbfIndex, TagsFollowAppendsReplacesDeletesAndPacks) {
  DbfSession s;
  MakeTail(s, "tail", kRows);
  Index(s, "tail", "postal", "postal");
  Data4 t = mOpen(s.handle(), s / "tail", "Postal");
  ASSERT_NE(t, 0u);
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  replace(t, "postal", "A0A");
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  replace(t, "postal", "K1A");
  ASSERT_EQ(d4go(t, 1), kDbOk);
  replace(t, "postal", "B2B");  // moves from the end to the front
  ASSERT_EQ(d4seek(t, "K1A"), kDbOk);
  EXPECT_EQ(d4recNo(t), 5);  // "K1A   " sorts before "K1A0B1"
  std::vector<std::string> postals;
  for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) postals.push_back(Fetch(t, "postal"));
  EXPECT_EQ(postals, (std::vector<std::string>{"", "A0A", "B2B", "H2X", "K1A", "K1A", "K1A0B1", "M5V"}));

  ASSERT_EQ(d4seek(t, "K1A   "), kDbOk);  // blank-padded: only the exact key
  std::vector<int> recs;
  do recs.push_back(d4recNo(t));
  while (d4seekNext(t, "K1A   ") == kDbOk);
  EXPECT_EQ(recs, (std::vector<int>{5, 8}));

  // The pack closes the gaps, so records 1, 3, 5, 6, 7, 8 become 1 to 6, and the tags must follow:
  // "A0A" moves from record 7 to 5 and the second "K1A" from 8 to 6.
  for (int rec : {2, 4}) {
    ASSERT_EQ(d4go(t, rec), kDbOk);
    d4delete(t);
  }
  d4pack(t);
  EXPECT_EQ(d4seek(t, "B2B"), kDbOk);
  EXPECT_EQ(d4recNo(t), 1);
  EXPECT_EQ(d4seek(t, "K1A0"), kDbAfter);  // K1A0B1 (old row 2) is gone
  d4close(t);

  t = mOpen(s.handle(), s / "tail", "POSTAL");  // reopened, it finds what it found before
  ASSERT_NE(t, 0u);
  postals.clear();
  for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) postals.push_back(Fetch(t, "postal") + "@" + std::to_string(d4recNo(t)));
  EXPECT_EQ(postals, (std::vector<std::string>{"A0A@5", "B2B@1", "H2X@4", "K1A@3", "K1A@6", "M5V@2"}));
}

TEST(DbfIndex, CheckForTagAddsOnlyMissingTags) {
  DbfSession s;
  MakeTail(s, "uspostal", kRows);
  Tag4Info zip[] = {{"ZIP", "postal", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  Tag4Info both[] = {{"ZIP", "market", nullptr, 0, 0}, {"ZONE", "zone", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  CreateIndex(s.handle(), s / "uspostal", zip);
  // The upper-case path must reach the same table: the ZONE tag added here is looked up through
  // the lower-case name below.
  CheckForTag(s.handle(), s / "USPOSTAL", both);
  Data4 t = mOpen(s.handle(), s / "uspostal", "zip");
  ASSERT_NE(t, 0u);
  EXPECT_EQ(seek(t, "9021"), kDbOk);  // still the postal tag: CheckForTag left it alone
  EXPECT_EQ(d4recNo(t), 1);
  d4close(t);
  t = mOpen(s.handle(), s / "uspostal", "zone");
  ASSERT_NE(t, 0u);
  EXPECT_EQ(seek(t, "12"), kDbOk);
  EXPECT_EQ(d4recNo(t), 3);
  d4close(t);
  // CreateIndex replaces a tag of the same name.
  CreateIndex(s.handle(), s / "uspostal", both);
  t = mOpen(s.handle(), s / "uspostal", "zip");
  // ZIP now runs over market, so "I" finds record 4; over postal no key begins with it.
  EXPECT_EQ(seek(t, "I"), kDbOk);
  EXPECT_EQ(d4recNo(t), 4);
  d4close(t);
  EXPECT_EQ(corvanta::test::ReadFile(s / "uspostal.dbf")[28] & 1, 1);  // structural index flag
}

TEST(DbfIndex, OnePassIndexIsRemovedAgain) {
  DbfSession s;
  MakeTail(s, "tail", kRows);
  Index(s, "tail", "ShipServ", kShipServ);
  Data4 t = mOpen(s.handle(), s / "tail", "ShipServ");
  ASSERT_EQ(seek(t, "S0 2"), kDbOk);
  d4close(t);
  // Clears the structural index flag in the table header, which is checked below. Deleting the
  // .cdx alone would leave it set.
  FixCorruptDbf(s / "tail.dbf", 0);
  ASSERT_TRUE(FileSys::DeleteFile(s / "tail.cdx"));
  EXPECT_EQ(corvanta::test::ReadFile(s / "tail.dbf")[28] & 1, 0);
  t = mOpen(s.handle(), s / "tail", "");
  ASSERT_NE(t, 0u);
  EXPECT_EQ(d4recCount(t), 6);
  // Asking for a tag that is gone fails the open instead of falling back to record order.
  EXPECT_EQ(mOpen(s.handle(), s / "tail", "ShipServ"), 0u);
}

// Packs and reindexes in sessions of their own, as the program runs them: the pages of the
// trees they replace are used again, so a long-lived table's index does not grow without
// bound, and it stays whole.
TEST(DbfIndex, PacksAndReindexesInLaterSessionsReuseFreedPages) {
  DbfSession s;
  FieldList fields({"market:C:1", "letter:L", "svc_level:N:2", "zone:N:6:2", "postal:C:6"});
  Data4 t = d4create(s.handle(), (s / "status").c_str(), fields.get(), nullptr);
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(d4appendBlank(t), kDbOk);
    replace(t, "market", i % 3 ? "S" : "D");
    treplace(t, "letter", i % 2 == 0);
    ireplace(t, "svc_level", i % 7);
    dreplace(t, "zone", (i * 37 % 5000) * 0.5);
    // 7 and 5000 have no common factor, so the 5000 postals are all different, from 100000 to
    // 104999, and do not come in record order.
    replace(t, "postal", std::to_string(100000 + i * 7 % 5000));
  }
  d4close(t);
  const Tag4Info tags[] = {{"SHIPSERV", kShipServ, nullptr, 0, 0}, {"ZONE", "zone", nullptr, 0, 0},
                           {"POSTAL", "postal", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  ASSERT_EQ(CreateIndex(s.handle(), s / "status", tags), kDbOk);

  const auto cdxSize = [&] { return corvanta::test::ReadFile(s / "status.cdx").size(); };
  std::vector<std::size_t> sizes;
  // Even rounds delete one row and pack, odd rounds reindex, so ten rounds remove five rows.
  for (int round = 0; round < 10; ++round) {
    if (round % 2 == 0) {
      Data4 p = mOpen(s.handle(), s / "status", "");
      ASSERT_EQ(d4go(p, round + 1), kDbOk);
      d4delete(p);
      ASSERT_EQ(d4pack(p), kDbOk);
      d4close(p);
    } else {
      ASSERT_EQ(CreateIndex(s.handle(), s / "status", tags), kDbOk);
    }
    sizes.push_back(cdxSize());
  }
  // Two copies of the trees at most (a new tree is built before the old one is freed).
  EXPECT_LE(sizes.back(), sizes[1] + sizes[1] / 10) << sizes[0] << " " << sizes[1] << " " << sizes.back();

  Data4 r = mOpen(s.handle(), s / "status", "postal");
  ASSERT_NE(r, 0u);
  int rows = 0, rc = d4top(r);
  std::string last;
  for (; rc == kDbOk; rc = d4skip(r, 1), ++rows) {
    const std::string postal = Fetch(r, "postal");
    EXPECT_LE(last, postal);
    last = postal;
  }
  EXPECT_EQ(rc, kDbEof);
  EXPECT_EQ(rows, 5000 - 5);
  // This postal belongs to the second row appended (i = 1), which none of the five deletes hits.
  EXPECT_EQ(d4seek(r, "100007"), kDbOk);
  d4close(r);
}
