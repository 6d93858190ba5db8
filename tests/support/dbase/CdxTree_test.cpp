// The index B-tree against a simple model, under many inserts and removes, across reopens.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <set>

#include "CdxTestEnv.h"
#include "support/dbase/Cdx.h"
#include "testsupport/TempDir.h"

namespace corvanta::dbase {
namespace {

using corvanta::test::TempDir;
using Entry = std::pair<std::string, std::uint32_t>;
using Model = std::set<Entry>;  // ordered by key, then record number, as the tag is

// Holds a tag's tree to the behaviour of a std::set of key and record number pairs. Shapes
// supplies generators for keys of different types and widths; the randomized test makes the same
// changes to tag and set, and ExpectSameAsModel compares the count, the scans in both directions
// and random prefix seeks. Further tests grow and empty a tree, move a cursor while entries
// change, and bound the bytes read and nodes visited. When the randomized test reopens the index,
// it has to look the tag up again and set its key type before comparing.
struct Shape {
  const char* name;
  KeyType type;
  // Key width in bytes. The generator has to return exactly this many, because the model keeps its
  // keys as generated and compares them with CurrentKey.
  int length;
  std::function<std::string(std::mt19937&)> key;
};

// Short alphabets give many equal keys, shared prefixes and trailing blanks.
std::string Letters(std::mt19937& rng, int minLen, int maxLen, int length, const char* alphabet) {
  // The length is drawn first and the rest filled with blanks: "AB" in a 4-byte key becomes "AB
  // ". With minLen 0 a key may be all blanks.
  const int n = std::uniform_int_distribution<int>(minLen, maxLen)(rng);
  std::string s;
  const int size = static_cast<int>(std::strlen(alphabet));
  for (int i = 0; i < n; ++i) s += alphabet[std::uniform_int_distribution<int>(0, size - 1)(rng)];
  s.resize(static_cast<std::size_t>(length), ' ');
  return s;
}

// The numeric and integer ranges are narrow, 601 and 401 distinct values, so keys recur under
// different record numbers. Both include negative numbers, whose encoded bytes must still sort
// below the positive ones, since the model compares plain bytes.
std::vector<Shape> Shapes() {
  return {
      {"character", KeyType::Character, 12, [](std::mt19937& r) { return Letters(r, 0, 12, 12, "ABC"); }},
      {"numeric", KeyType::Numeric, 8,
       [](std::mt19937& r) { return KeyEncode::Number(std::uniform_int_distribution<int>(-300, 300)(r) / 4.0); }},
      {"integer", KeyType::Integer, 4,
       [](std::mt19937& r) { return KeyEncode::Integer(std::uniform_int_distribution<int>(-200, 200)(r)); }},
      // Two keys to a leaf at most, two entries to an interior node.
      {"widest", KeyType::Character, 240, [](std::mt19937& r) { return Letters(r, 180, 240, 240, "AB"); }},
  };
}

void ExpectSameAsModel(CdxTag& tag, const Model& model, std::mt19937& rng, const Shape& shape) {
  std::string error;
  // Verify goes first, so that a broken structure is reported with its reason before the
  // comparisons fail on it.
  ASSERT_TRUE(tag.Verify(&error)) << error;
  EXPECT_EQ(tag.Count(), static_cast<std::int64_t>(model.size()));
  std::vector<Entry> forward, backward;
  // The walk stops once it has one entry more than the model, so a looping chain ends and shows up
  // as a difference.
  for (std::uint32_t r = tag.First(); r != 0 && forward.size() <= model.size(); r = tag.Next()) {
    forward.emplace_back(tag.CurrentKey(), r);
  }
  for (std::uint32_t r = tag.Last(); r != 0 && backward.size() <= model.size(); r = tag.Prev()) {
    backward.emplace_back(tag.CurrentKey(), r);
  }
  ASSERT_EQ(forward, std::vector<Entry>(model.begin(), model.end()));
  ASSERT_EQ(backward, std::vector<Entry>(model.rbegin(), model.rend()));
  for (int i = 0; i < 30; ++i) {
    const std::string key = shape.key(rng);
    // The cut may fall inside an encoded number, so seeks by part of a binary key are covered too.
    const std::string prefix = key.substr(0, std::uniform_int_distribution<std::size_t>(1, key.size())(rng));
    // Record number 0 sorts before the real ones, which start at 1, so this finds the first entry
    // whose key is not below the prefix.
    const auto want = model.lower_bound({prefix, 0});
    bool found = false;
    const std::uint32_t got = tag.Seek(prefix, &found);
    if (want == model.end()) {
      EXPECT_EQ(got, 0u);
      EXPECT_FALSE(found);
    } else {
      EXPECT_EQ(got, want->second);
      EXPECT_EQ(tag.CurrentKey(), want->first);
      // Seek lands on the next entry even without a match; found must be true just when that
      // entry's key begins with the prefix.
      EXPECT_EQ(found, want->first.compare(0, prefix.size(), prefix) == 0);
    }
  }
}

TEST(CdxTreeTest, StaysEqualToAModelThroughRandomChangesAndReopens) {
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    TempDir dir;
    const std::string path = dir / "t.cdx";
    std::mt19937 rng(20240501);
    Model model;
    std::vector<Entry> initial;
    // Should the same pair be drawn twice, the set keeps one, and so must the tag, or the counts
    // differ. The same goes for Insert below, which must still return true.
    for (int i = 0; i < 300; ++i) {
      initial.emplace_back(shape.key(rng), std::uniform_int_distribution<std::uint32_t>(1, 5000)(rng));
      model.insert(initial.back());
    }
    auto index = CdxIndex::Create(Env::Default(), path, nullptr);
    ASSERT_TRUE(index);
    CdxTag* tag = index->AddTag("T", "k", shape.type, shape.length, initial, nullptr);
    ASSERT_TRUE(tag);
    ExpectSameAsModel(*tag, model, rng, shape);
    for (int op = 1; op <= 3000; ++op) {
      // Out of 100 steps about 55 insert, 40 remove an existing entry and 5 try to remove an
      // absent one. The tag therefore grows by about 450 over 3000 steps, from 300 to about 750.
      // An empty model forces an insert, as size() - 1 would wrap around.
      const int what = std::uniform_int_distribution<int>(0, 99)(rng);
      if (what < 55 || model.empty()) {
        const Entry e{shape.key(rng), std::uniform_int_distribution<std::uint32_t>(1, 5000)(rng)};
        ASSERT_TRUE(tag->Insert(e.first, e.second));
        model.insert(e);
      } else if (what < 95) {
        auto it = model.begin();
        std::advance(it, std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(rng));
        // The tag goes first, because erase destroys the entry that it refers to.
        ASSERT_TRUE(tag->Remove(it->first, it->second));
        model.erase(it);
      } else {
        // Record numbers are drawn from 1 to 5000, so 9999 is never present, even if the key is.
        EXPECT_FALSE(tag->Remove(shape.key(rng), 9999));
      }
      if (op % 400 == 0) {
        // The old index is closed before the file is opened again, which also means that the old
        // tag pointer must not be used any more.
        index.reset();
        index = CdxIndex::Open(Env::Default(), path, true, nullptr);
        ASSERT_TRUE(index);
        tag = index->FindTag("t");
        ASSERT_TRUE(tag);
        tag->SetKeyType(shape.type);
        ExpectSameAsModel(*tag, model, rng, shape);
      }
    }
    ExpectSameAsModel(*tag, model, rng, shape);
  }
}

TEST(CdxTreeTest, GrowsAndShrinksOneEntryAtATime) {
  TempDir dir;
  auto index = CdxIndex::Create(Env::Default(), dir / "g.cdx", nullptr);
  CdxTag* tag = index->AddTag("G", "n", KeyType::Integer, 4, {}, nullptr);
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->First(), 0u);
  // Appending in key order always splits the rightmost leaf.
  constexpr int kCount = 6000;
  for (int i = 1; i <= kCount; ++i) ASSERT_TRUE(tag->Insert(KeyEncode::Integer(i), static_cast<std::uint32_t>(i)));
  std::string error;
  ASSERT_TRUE(tag->Verify(&error)) << error;
  EXPECT_EQ(tag->Count(), kCount);
  const std::int64_t grown = corvanta::test::ReadFile(dir / "g.cdx").size();

  // Removing in shuffled order empties nodes all over the tree, not just at one end.
  std::vector<int> order(kCount);
  for (int i = 0; i < kCount; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  for (std::size_t i = 0; i < order.size(); ++i) {
    ASSERT_TRUE(tag->Remove(KeyEncode::Integer(order[i]), static_cast<std::uint32_t>(order[i])));
    // Verify runs here at i = 0 and i = 5000 only.
    if (i % 5000 == 0) {
      ASSERT_TRUE(tag->Verify(&error)) << error;
    }
  }
  ASSERT_TRUE(tag->Verify(&error)) << error;
  EXPECT_EQ(tag->Count(), 0);
  EXPECT_EQ(tag->First(), 0u);
  // Freed nodes are used again: growing back to the same size needs no new pages.
  for (int i = 1; i <= kCount; ++i) ASSERT_TRUE(tag->Insert(KeyEncode::Integer(i), static_cast<std::uint32_t>(i)));
  EXPECT_LE(static_cast<std::int64_t>(corvanta::test::ReadFile(dir / "g.cdx").size()), grown);
}

TEST(CdxTreeTest, CursorKeepsItsPlaceThroughChanges) {
  TempDir dir;
  auto index = CdxIndex::Create(Env::Default(), dir / "c.cdx", nullptr);
  std::vector<Entry> entries;
  // There are 500 keys with four records each; "42" belongs to 42, 542, 1042 and 1542.
  for (std::uint32_t r = 1; r <= 2000; ++r) entries.emplace_back(KeyEncode::Character(std::to_string(r % 500), 6), r);
  CdxTag* tag = index->AddTag("C", "code", KeyType::Character, 6, entries, nullptr);
  CdxTag* other = index->AddTag("O", "n", KeyType::Integer, 4, {}, nullptr);
  ASSERT_TRUE(tag && other);

  // Equal keys come in record-number order.
  bool found = false;
  // "420" also starts with "42", but the padded key "42    " sorts before it because a blank is
  // below '0'.
  EXPECT_EQ(tag->Seek("42", &found), 42u);
  EXPECT_TRUE(found);
  EXPECT_EQ(tag->Next(), 542u);
  // The entry under the cursor goes away: the cursor goes on from its place.
  ASSERT_TRUE(tag->Remove(tag->CurrentKey(), 542));
  // The cursor still reports the removed entry; only the next move leaves it.
  EXPECT_EQ(tag->CurrentRecNo(), 542u);
  EXPECT_EQ(tag->Next(), 1042u);
  ASSERT_TRUE(tag->Remove(tag->CurrentKey(), 1042));
  EXPECT_EQ(tag->Prev(), 42u);
  // Entries added on either side, and changes to another tag, leave it where it was.
  ASSERT_TRUE(tag->Insert(KeyEncode::Character("42", 6), 43));
  ASSERT_TRUE(tag->Insert(KeyEncode::Character("42", 6), 41));
  // These inserts grow another tree in the same file while the cursor stands still.
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(other->Insert(KeyEncode::Integer(i), static_cast<std::uint32_t>(i + 1)));
  EXPECT_EQ(tag->CurrentRecNo(), 42u);
  EXPECT_EQ(tag->Next(), 43u);
  EXPECT_EQ(tag->Prev(), 42u);
  EXPECT_EQ(tag->Prev(), 41u);
  // PositionAt needs the exact key and record. 1542 is still there, while 1042 was removed above,
  // and that miss loses the position.
  EXPECT_TRUE(tag->PositionAt(KeyEncode::Character("42", 6), 1542));
  EXPECT_FALSE(tag->PositionAt(KeyEncode::Character("42", 6), 1042));
  EXPECT_EQ(tag->Next(), 0u);  // unpositioned

  // Deleting every record while scanning visits each one once.
  std::size_t visited = 0;
  // Two entries were removed and two added, so this is 2000 again.
  const std::int64_t count = tag->Count();
  for (std::uint32_t r = tag->First(); r != 0; r = tag->Next()) {
    ASSERT_TRUE(tag->Remove(tag->CurrentKey(), r));
    ++visited;
  }
  EXPECT_EQ(static_cast<std::int64_t>(visited), count);
  EXPECT_EQ(tag->Count(), 0);
}

TEST(CdxTreeTest, OpeningReadsHeadersOnlyAndSeeksWalkOnePathDown) {
  TempDir dir;
  const std::string path = dir / "big.cdx";
  constexpr std::uint32_t kCount = 200000;
  {
    std::vector<Entry> entries;
    std::mt19937 rng(11);
    for (std::uint32_t r = 1; r <= kCount; ++r) entries.emplace_back(Letters(rng, 4, 10, 10, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), r);
    auto index = CdxIndex::Create(Env::Default(), path, nullptr);
    ASSERT_TRUE(index->AddTag("NAME", "name", KeyType::Character, 10, std::move(entries), nullptr));
  }
  // No failure is set, so this environment just counts. The two headers and one directory page
  // come to 1024 + 512 + 1024 = 2560 bytes, within the limit of 4096.
  test::FakeFailingEnv env;
  auto index = CdxIndex::Open(env, path, false, nullptr);
  ASSERT_TRUE(index);
  // File header, tag directory and tag header: a few kilobytes of a file of megabytes.
  EXPECT_LE(env.counters().bytesRead, 4096);
  CdxTag* tag = index->FindTag("name");
  std::string error;
  ASSERT_TRUE(tag->Verify(&error)) << error;
  // Verify visits nodes too, so the count restarts before the seeks.
  tag->ResetStats();
  std::mt19937 rng(5);
  // With about 50 keys to a leaf, 200,000 keys need some 4000 leaves, then about 148, 6 and 1
  // interior nodes at 27 children each. That makes four levels, hence at most four visits a seek
  // plus 20 to spare.
  constexpr int kSeeks = 1000;
  for (int i = 0; i < kSeeks; ++i) tag->Seek(Letters(rng, 1, 10, 10, "ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(0, 5), nullptr);
  // Depth of a 200,000-key tree of 10-byte keys: leaves of ~50 keys, interior nodes of 27.
  EXPECT_LE(tag->Stats().nodeVisits, 4u * kSeeks + 20);
  EXPECT_GE(tag->Stats().nodeVisits, 3u * kSeeks);
}

}  // namespace
}  // namespace corvanta::dbase
