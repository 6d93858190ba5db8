// Damaged index files and failing file systems: a refusal or a failed call, never a crash,
// a hang or a read outside a buffer (the tests run under ASan and UBSan).
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "CdxTestBytes.h"
#include "CdxTestEnv.h"
#include "support/dbase/Cdx.h"
#include "testsupport/TempDir.h"

namespace corvanta::dbase {
namespace {

using namespace corvanta::dbase::test;
using corvanta::test::ReadFile;
using corvanta::test::TempDir;
using corvanta::test::WriteFile;

// Builds a good index file, damages copies of its bytes and runs the engine over each copy. A
// table of named edits or a random generator does the damage. Exercise then opens the file
// read-only and writable, and scans, seeks and changes the tags it lists. Crashes are left to the
// sanitizers, so Exercise itself checks little more than that scans end and that a refused Open
// gives a reason. The last two tests leave the bytes alone and make writes or reads fail after a
// set number of calls through FakeFailingEnv.
constexpr int kEntries = 1500;
// The pages follow one another: file header at 0, tag directory at 1024, header of the first tag
// added (ZONE) at 1536, its first leaf at 2560. If the engine placed pages differently, the edits
// below would hit other fields.
constexpr std::uint32_t kTagHeader = 1536;
constexpr std::uint32_t kFirstLeaf = 2560;

// Two tags: "ZONE" on numbers (a three-level tree) and "CODE" on short text.
std::string ValidFile(const TempDir& dir) {
  const std::string path = dir / "valid.cdx";
  auto index = CdxIndex::Create(Env::Default(), path, nullptr);
  std::vector<std::pair<std::string, std::uint32_t>> zones, codes;
  // Record r gets 1.5 * r in ZONE, so those keys are unique and ascending, and record 467 holds
  // the 700.5 that Exercise seeks. CODE has 97 distinct keys, each shared by 15 or 16 records, and
  // its entries are handed over unsorted.
  for (std::uint32_t r = 1; r <= kEntries; ++r) {
    zones.emplace_back(KeyEncode::Number(r * 1.5), r);
    codes.emplace_back(KeyEncode::Character(std::to_string(r % 97), 4), r);
  }
  EXPECT_TRUE(index->AddTag("ZONE", "zone", KeyType::Numeric, 8, zones, nullptr));
  EXPECT_TRUE(index->AddTag("CODE", "code", KeyType::Character, 4, codes, nullptr));
  index.reset();
  return ReadFile(path);
}

// The root offset is the first field of a tag header, stored low byte first.
std::uint32_t TagRoot(const std::string& file) { return Get32(file, kTagHeader); }

// Opens the file both ways and works every tag; fails the test only on a walk that does
// not end (the caller's crash detectors do the rest).
// Returns whether the file opened.
bool Exercise(const std::string& path) {
  bool opened = false;
  // Read-only comes first because the writable pass changes the file, and the first scans should
  // meet the damage as it was written.
  for (const bool writable : {false, true}) {
    std::string error;
    auto index = CdxIndex::Open(Env::Default(), path, writable, &error);
    if (!index) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    opened = true;
    for (const std::string& name : index->TagNames()) {
      CdxTag* tag = index->FindTag(name);
      if (!tag) {
        ADD_FAILURE() << "listed tag not found: " << name;
        continue;
      }
      // Open is not given key types, so the type is picked by length: 8 for ZONE, 4 for CODE.
      // Damage to the length changes the choice; a ZONE length of 3 makes it a Character tag.
      tag->SetKeyType(tag->KeyLength() == 8 ? KeyType::Numeric : KeyType::Character);
      std::string why;
      tag->Verify(&why);
      tag->Count();
      // The limit of 4 * 1500 = 6000 steps lies well above the 1500 entries of an intact tag, so a
      // loop of siblings ends as a test failure and not as a hang. EXPECT_LT does not leave the
      // loop by itself, hence the return.
      int steps = 0;
      for (std::uint32_t r = tag->First(); r != 0; r = tag->Next()) {
        EXPECT_LT(++steps, 4 * kEntries) << "scan does not end";
        if (steps >= 4 * kEntries) return opened;
      }
      steps = 0;
      for (std::uint32_t r = tag->Last(); r != 0; r = tag->Prev()) {
        EXPECT_LT(++steps, 4 * kEntries) << "scan does not end";
        if (steps >= 4 * kEntries) return opened;
      }
      // The max keeps a zero or negative length from giving an empty or enormous string, and
      // leaves substr(0, 1) below a byte to take.
      const std::string key(static_cast<std::size_t>(std::max(tag->KeyLength(), 1)), '\x41');
      bool found = false;
      tag->Seek(key, &found);
      // This key has 8 bytes, so on CODE it is wider than the tag's own keys.
      tag->Seek(KeyEncode::Number(700.5), &found);
      tag->Next();
      if (writable) {
        // The results are ignored, since a damaged tree may refuse a change. The last Remove
        // passes a single byte, shorter than an intact tag's key.
        tag->Insert(key, 77);
        tag->Remove(key, 77);
        tag->Remove(key.substr(0, 1), 1);
      }
    }
  }
  return opened;
}

TEST(CdxDamageTest, DamagedFilesAreRefusedOrFailCleanly) {
  TempDir dir;
  const std::string valid = ValidFile(dir);
  const std::uint32_t root = TagRoot(valid);
  ASSERT_GT(root, kFirstLeaf);  // the tree has interior levels
  using Damage = std::function<void(std::string&)>;
  // The edits hold their offset and value by copy because they run later, in the loop over the
  // cases. The min in cut keeps it from lengthening the file.
  const auto at32 = [](std::size_t at, std::uint32_t v) { return Damage([=](std::string& f) { Put32(f, at, v); }); };
  const auto at16 = [](std::size_t at, std::uint32_t v) { return Damage([=](std::string& f) { Put16(f, at, v); }); };
  const auto cut = [](std::size_t n) { return Damage([=](std::string& f) { f.resize(std::min(n, f.size())); }); };
  struct Case {
    const char* what;
    bool refused;  // Open must say no; the others may open and fail later
    Damage damage;
  };
  // In a node the key count is at byte 2, the left sibling at 4 and the right one at 8. Interior
  // entries start at 12, so root + 12 + 8 + 4 steps over an 8-byte key and a 4-byte record number
  // to the first child offset, which is stored high byte first. For the cuts, 2560 + 700 bytes
  // keep the first leaf whole and 188 bytes of the next page.
  const std::vector<Case> damages = {
      {"empty", true, cut(0)},
      {"a few bytes", true, cut(13)},
      {"half a header", true, cut(600)},
      {"header only", true, cut(1024)},
      {"no tag header", true, cut(1536 + 100)},
      {"tag tree cut", false, cut(kFirstLeaf + 700)},
      {"half the file", false, cut(valid.size() / 2)},
      {"last byte gone", false, cut(valid.size() - 1)},
      {"file key length 0", true, at16(12, 0)},
      {"file key length 241", true, at16(12, 241)},
      {"file key length 65535", true, at16(12, 0xFFFF)},
      {"not compact", true, [](std::string& f) { f[14] = 0; }},
      {"directory root 0", true, at32(0, 0)},
      {"directory root unaligned", true, at32(0, 1025)},
      {"directory root past the end", true, at32(0, static_cast<std::uint32_t>(valid.size() + 512))},
      {"directory root is a tag header", true, at32(0, kTagHeader)},
      {"directory key count huge", true, at16(1024 + 2, 0xFFFF)},
      {"directory entry width 0", true, [](std::string& f) { f[1024 + 23] = 0; }},
      {"directory entry width 9", true, [](std::string& f) { f[1024 + 23] = 9; }},
      {"directory bit widths too wide", true, [](std::string& f) { f[1024 + 20] = 40; }},
      {"tag header outside the file", true, [](std::string& f) { f[1024 + 24] = '\xFF'; f[1024 + 25] = '\xFF'; }},
      {"tag key length 0", true, at16(kTagHeader + 12, 0)},
      {"tag key length 241", true, at16(kTagHeader + 12, 241)},
      {"tag key length 65535", true, at16(kTagHeader + 12, 0xFFFF)},
      {"tag key length smaller", false, at16(kTagHeader + 12, 3)},
      {"tag expression unterminated", true, [](std::string& f) { f.replace(kTagHeader + 512, 512, std::string(512, 'A')); }},
      {"tag root past the end", true, at32(kTagHeader, 0x7FFFFE00)},
      {"tag root is its own header", false, at32(kTagHeader, kTagHeader)},
      {"tag root is a leaf", false, at32(kTagHeader, kFirstLeaf)},
      {"leaf right sibling is itself", false, at32(kFirstLeaf + 8, kFirstLeaf)},
      {"leaf right sibling loops back", false, at32(kFirstLeaf + 512 + 8, kFirstLeaf)},
      {"leaf left sibling is itself", false, at32(kFirstLeaf + 512 + 4, kFirstLeaf + 512)},
      {"leaf right sibling past the end", false, at32(kFirstLeaf + 8, 0x7FFFFE00)},
      {"leaf key count huge", false, at16(kFirstLeaf + 2, 0xFFFF)},
      {"leaf keys overlap entries", false, at16(kFirstLeaf + 2, 200)},
      {"leaf attributes unknown", false, at16(kFirstLeaf, 0x40)},
      {"leaf turned interior", false, at16(kFirstLeaf, 0)},
      {"root turned leaf", false, at16(root, 3)},
      {"root child is the root", false, [root](std::string& f) { PutBE32(f, root + 12 + 8 + 4, root); }},
      {"root child past the end", false, [root](std::string& f) { PutBE32(f, root + 12 + 8 + 4, 0xFFFFFFF0); }},
      {"root key count huge", false, [root](std::string& f) { Put16(f, root + 2, 0xFFFF); }},
      {"root key count zero", false, [root](std::string& f) { Put16(f, root + 2, 0); }},
      {"root keys out of order", false, [root](std::string& f) { f.replace(root + 12, 8, std::string(8, '\xFF')); }},
  };
  for (const Case& c : damages) {
    SCOPED_TRACE(c.what);
    // Starting from the intact bytes keeps edits from adding up, and rewriting the file drops what
    // the previous writable pass changed.
    std::string file = valid;
    c.damage(file);
    WriteFile(dir / "damaged.cdx", file);
    const bool opened = Exercise(dir / "damaged.cdx");
    if (c.refused) {
      EXPECT_FALSE(opened);
    }
  }
}

TEST(CdxDamageTest, RandomCorruptionNeverCrashes) {
  TempDir dir;
  const std::string valid = ValidFile(dir);
  // The fixed seed repeats the same damage on each run with the same standard library, so a
  // failing round can be reproduced.
  std::mt19937 rng(99);
  for (int round = 0; round < 200; ++round) {
    std::string file = valid;
    const int flips = std::uniform_int_distribution<int>(1, 12)(rng);
    for (int i = 0; i < flips; ++i) {
      // Mostly the first pages, where the headers, the directory and the upper nodes live.
      const std::size_t limit = (round % 3 == 0) ? file.size() : std::min<std::size_t>(file.size(), 4096);
      // The distribution includes both ends, hence limit - 1.
      file[std::uniform_int_distribution<std::size_t>(0, limit - 1)(rng)] = static_cast<char>(rng());
    }
    // The cut comes after the edits, which need a file of at least one byte. The new length may be
    // 0.
    if (round % 10 == 0) file.resize(std::uniform_int_distribution<std::size_t>(0, file.size())(rng));
    WriteFile(dir / "fuzzed.cdx", file);
    Exercise(dir / "fuzzed.cdx");
    if (HasFatalFailure()) return;
  }
}

TEST(CdxDamageTest, AFailedWriteIsReportedAndStopsFurtherChanges) {
  TempDir dir;
  // Fail at every point of making a file with a tag: each step reports the failure.
  for (long k = 0; k < 8; ++k) {
    FakeFailingEnv env;
    // The first k writes succeed and the later ones fail; with 0 the very first fails.
    env.counters().writesBeforeFailure = k;
    std::string error;
    auto index = CdxIndex::Create(env, dir / "f.cdx", &error);
    if (!index) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    for (std::uint32_t r = 1; r <= 500; ++r) entries.emplace_back(KeyEncode::Integer(static_cast<std::int32_t>(r)), r);
    CdxTag* tag = index->AddTag("N", "n", KeyType::Integer, 4, entries, &error);
    if (!tag) {
      EXPECT_FALSE(error.empty());
      EXPECT_FALSE(index->Healthy());
      // An empty entry list is accepted on a healthy index, so this refusal comes from the earlier
      // failure.
      EXPECT_FALSE(index->AddTag("M", "n", KeyType::Integer, 4, {}, nullptr));
      continue;
    }
    // Inserts until the disk "fills": from then on every change is refused.
    bool failed = false;
    // At most 7 writes were allowed in total, so the failure has to show soon; the end at 3000
    // keeps the loop finite if it does not.
    for (std::int32_t i = 1000; i < 3000 && !failed; ++i) failed = !tag->Insert(KeyEncode::Integer(i), 1);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(index->Healthy());
    EXPECT_FALSE(tag->Insert(KeyEncode::Integer(5000), 2));
    // Key 1 with record 1 was in the initial entries, so false means refused and not merely
    // absent.
    EXPECT_FALSE(tag->Remove(KeyEncode::Integer(1), 1));
    EXPECT_FALSE(index->RemoveTag("N"));
    // Reading still works from what was written.
    EXPECT_NE(tag->First(), 0u);
  }
}

TEST(CdxDamageTest, AFailedReadFailsTheCallOnly) {
  TempDir dir;
  WriteFile(dir / "r.cdx", ValidFile(dir));
  // The budget has to stay too small for Open plus a walk from root to leaf; with more reads the
  // Seek below would succeed.
  for (long k = 0; k < 6; ++k) {
    FakeFailingEnv env;
    env.counters().readsBeforeFailure = k;
    auto index = CdxIndex::Open(env, dir / "r.cdx", false, nullptr);
    if (!index) continue;
    CdxTag* tag = index->FindTag("zone");
    tag->SetKeyType(KeyType::Numeric);
    // Starting from true shows that a failed Seek clears the flag. 3.0 is the key of record 2, so
    // a result of 0 can't mean that it is absent.
    bool found = true;
    EXPECT_EQ(tag->Seek(KeyEncode::Number(3.0), &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(tag->First(), 0u);
    // -1 tells a failed count from the 0 of an empty tag.
    EXPECT_EQ(tag->Count(), -1);
  }
}

}  // namespace
}  // namespace corvanta::dbase
