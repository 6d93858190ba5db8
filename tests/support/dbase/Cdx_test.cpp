// Reading .cdx files laid out as FoxPro writes them, and writing that layout.
#include "support/dbase/Cdx.h"

#include <gtest/gtest.h>

#include "CdxTestBytes.h"
#include "testsupport/TempDir.h"

namespace corvanta::dbase {
namespace {

using namespace corvanta::dbase::test;
using corvanta::test::ReadFile;
using corvanta::test::TempDir;
using corvanta::test::WriteFile;

// Checks the engine against .cdx bytes put together by hand, in both directions. WorkedExampleFile
// and TwoLevelFile append pages in a fixed order, so the offsets written into headers and nodes
// must match where each page lands. The reading tests open those files and compare scans and
// seeks, while the layout test lets the engine write a file and compares its pages byte for byte.
// The remaining tests cover binary keys, tag names and unique tags, closing and reopening the
// index so that the results come from the file.
std::string Blanks(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// A file with one tag "NAME" on UPPER(name), C(30), whose only leaf packs its entries with
// the widths of the published dump of a real FoxPro leaf: 14/5/5 bits in 3 bytes, masks
// 0x3FFF/0x1F/0x1F, and the two entries 01 00 C8 and 0E 40 B0.
std::string WorkedExampleFile() {
  // The pages land at 0 (file header), 1024 (directory), 1536 (tag header) and 2560 (leaf). The
  // root offsets 1024 here and 2560 below rely on that order.
  std::string file = Header(1024, 10, 0xE0, "");
  // Tag directory, one leaf: "NAME" + 6 trailing blanks -> header at 0x600.
  std::string dir = LeafHead(3, 1, 0xFFFFFFFF, 0xFFFFFFFF, 481, 0xFFFF, 0x0F, 0x0F, 16, 4, 4, 3);
  // Read low byte first this is 0x600600: the low 16 bits give the tag header's offset 0x600, the
  // next 4 bits a duplicate count of 0, and the top 4 bits the 6 trailing blanks.
  PutBytes(dir, 24, std::string("\x00\x06\x60", 3));
  PutBytes(dir, 508, "NAME");
  file += dir;
  file += Header(2560, 30, 0x60, "UPPER(name)");
  std::string leaf = LeafHead(3, 2, 0xFFFFFFFF, 0xFFFFFFFF, 470, 0x3FFF, 0x1F, 0x1F, 14, 5, 5, 3);
  // The first entry is 0xC80001: record 1 in the low 14 bits, then 0 duplicate bytes and 25
  // trailing blanks. The second is 0xB0400E: record 14, 1 duplicate and 22 trailing. Key bytes
  // fill the page from its end backwards, so 512 - 5 = 507 and 507 - 7 = 500. Free space is 512 -
  // 24 - 6 - 12 = 470.
  PutBytes(leaf, 24, std::string("\x01\x00\xC8\x0E\x40\xB0", 6));
  PutBytes(leaf, 507, "SMITH");    // record 1: dup 0, trail 25, 5 bytes stored
  PutBytes(leaf, 500, "TEVENSO");  // record 14: dup 1 ("S"), trail 22, 7 bytes stored
  file += leaf;
  return file;
}

// Keys "AAAA".."DDDD" (records 1..4) in two leaves under an interior root.
std::string TwoLevelFile(bool descending) {
  // Here the root node is at 2560 and the leaves are at 3072 and 3584.
  std::string file = Header(1024, 10, 0xE0, "");
  std::string dir = LeafHead(3, 1, 0xFFFFFFFF, 0xFFFFFFFF, 481, 0xFFFF, 0x0F, 0x0F, 16, 4, 4, 3);
  PutBytes(dir, 24, std::string("\x00\x06\x70", 3));  // header 0x600, trail 7
  PutBytes(dir, 509, "KEY");
  file += dir;
  // The direction is just a flag in this header; the nodes below hold their keys in ascending
  // order either way.
  file += Header(2560, 4, 0x60, "code", descending);
  std::string root(512, '\0');
  // Attribute 1 marks the root and 2 a leaf, which is why the single-leaf trees above use 3. The
  // second field is the key count.
  Put16(root, 0, 1);
  Put16(root, 2, 2);
  Put32(root, 4, 0xFFFFFFFF);
  Put32(root, 8, 0xFFFFFFFF);
  // An interior entry is the key, a record number and a child offset, 4 + 4 + 4 = 12 bytes here,
  // and repeats the last entry of its child: "BBBB" with record 2 closes the first leaf. These
  // numbers are stored high byte first, unlike those in the node's head.
  PutBytes(root, 12, "BBBB");
  PutBE32(root, 16, 2);
  PutBE32(root, 20, 3072);
  PutBytes(root, 24, "DDDD");
  PutBE32(root, 28, 4);
  PutBE32(root, 32, 3584);
  file += root;
  for (int leafNo = 0; leafNo < 2; ++leafNo) {
    const char a = static_cast<char>('A' + 2 * leafNo);
    // The leaves point at each other and have 0xFFFFFFFF on the outer sides. Free space is 512 -
    // 24 - 4 - 8 = 476.
    std::string leaf = LeafHead(2, 2, leafNo ? 3072 : 0xFFFFFFFF, leafNo ? 0xFFFFFFFF : 3584, 476, 0xFF, 0x07, 0x07, 8, 3, 3, 2);
    // The keys share no bytes and have no blanks, so both counts are 0 and the entry equals its
    // record number: 1 and 2 in the first leaf, 3 and 4 in the second.
    Put16(leaf, 24, static_cast<std::uint32_t>(1 + 2 * leafNo));
    Put16(leaf, 26, static_cast<std::uint32_t>(2 + 2 * leafNo));
    PutBytes(leaf, 508, std::string(4, a));
    PutBytes(leaf, 504, std::string(4, static_cast<char>(a + 1)));
    file += leaf;
  }
  return file;
}

std::vector<std::pair<std::uint32_t, std::string>> Scan(CdxTag& tag) {
  std::vector<std::pair<std::uint32_t, std::string>> out;
  // The limit of 1000 ends the scan if the chain of leaves should loop.
  for (std::uint32_t r = tag.First(); r != 0 && out.size() < 1000; r = tag.Next()) out.emplace_back(r, tag.CurrentKey());
  return out;
}

TEST(CdxTest, ReadsTheWorkedFoxProLeaf) {
  TempDir dir;
  WriteFile(dir / "people.cdx", WorkedExampleFile());
  std::string error;
  auto index = CdxIndex::Open(Env::Default(), dir / "people.cdx", false, &error);
  ASSERT_TRUE(index) << error;
  EXPECT_EQ(index->TagNames(), std::vector<std::string>{"NAME"});
  CdxTag* tag = index->FindTag("name");
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->Expression(), "UPPER(name)");
  EXPECT_EQ(tag->KeyLength(), 30);
  EXPECT_FALSE(tag->Descending());
  const auto keys = Scan(*tag);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], std::make_pair(1u, Blanks("SMITH", 30)));
  EXPECT_EQ(keys[1], std::make_pair(14u, Blanks("STEVENSO", 30)));
  EXPECT_TRUE(tag->Verify(&error)) << error;

  bool found = false;
  // A seek matches by prefix. "ST" begins the key of record 14, while "SN" falls between the two
  // keys and lands on the same record with found false.
  EXPECT_EQ(tag->Seek("ST", &found), 14u);
  EXPECT_TRUE(found);
  EXPECT_EQ(tag->Seek("SN", &found), 14u);
  EXPECT_FALSE(found);
  // Nothing sorts after "Z", so the cursor is left without a position and Prev has nowhere to go.
  EXPECT_EQ(tag->Seek("Z", &found), 0u);
  EXPECT_FALSE(found);
  EXPECT_EQ(tag->Prev(), 0u);
  EXPECT_EQ(tag->Last(), 14u);
  EXPECT_EQ(tag->Prev(), 1u);
  EXPECT_EQ(tag->Prev(), 0u);
  // Read-only: changes are refused and the file is untouched.
  EXPECT_FALSE(tag->Insert(Blanks("SMYTHE", 30), 5));
  EXPECT_EQ(ReadFile(dir / "people.cdx"), WorkedExampleFile());
}

TEST(CdxTest, ChangesAForeignFileInPlace) {
  TempDir dir;
  WriteFile(dir / "people.cdx", WorkedExampleFile());
  {
    auto index = CdxIndex::Open(Env::Default(), dir / "people.cdx", true, nullptr);
    ASSERT_TRUE(index);
    CdxTag* tag = index->FindTag("NAME");
    EXPECT_TRUE(tag->Insert(Blanks("SMYTHE", 30), 5));
    EXPECT_TRUE(tag->Remove(Blanks("SMITH", 30), 1));
    // The entry went with the call before, so a second removal must report that it found nothing.
    EXPECT_FALSE(tag->Remove(Blanks("SMITH", 30), 1));
  }
  auto index = CdxIndex::Open(Env::Default(), dir / "people.cdx", false, nullptr);
  ASSERT_TRUE(index);
  const auto keys = Scan(*index->FindTag("name"));
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], std::make_pair(5u, Blanks("SMYTHE", 30)));
  EXPECT_EQ(keys[1], std::make_pair(14u, Blanks("STEVENSO", 30)));
}

TEST(CdxTest, ReadsInteriorNodesAndDescendingTags) {
  TempDir dir;
  for (const bool descending : {false, true}) {
    WriteFile(dir / "codes.cdx", TwoLevelFile(descending));
    std::string error;
    auto index = CdxIndex::Open(Env::Default(), dir / "codes.cdx", false, &error);
    ASSERT_TRUE(index) << error;
    CdxTag* tag = index->FindTag("key");
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->Descending(), descending);
    EXPECT_TRUE(tag->Verify(&error)) << error;
    std::vector<std::uint32_t> order;
    for (const auto& [recno, key] : Scan(*tag)) order.push_back(recno);
    const std::vector<std::uint32_t> expected =
        descending ? std::vector<std::uint32_t>{4, 3, 2, 1} : std::vector<std::uint32_t>{1, 2, 3, 4};
    EXPECT_EQ(order, expected);
    bool found = false;
    // The search key is given as stored, whatever the tag's direction. "BZ" below lies between
    // "BBBB" and "CCCC", so the next entry is record 3 going up and record 2 going down.
    EXPECT_EQ(tag->Seek("C", &found), 3u);
    EXPECT_TRUE(found);
    // Not present: the next entry in tag order.
    EXPECT_EQ(tag->Seek("BZ", &found), descending ? 2u : 3u);
    EXPECT_FALSE(found);
    EXPECT_EQ(tag->Seek("DDDD", &found), 4u);
    // Record 4 ends an ascending scan but starts a descending one.
    EXPECT_EQ(tag->Next(), descending ? 3u : 0u);
  }
}

// Our files are written in the published layout; these are the exact bytes.
TEST(CdxTest, WritesThePublishedLayout) {
  TempDir dir;
  auto index = CdxIndex::Create(Env::Default(), dir / "zip.cdx", nullptr);
  ASSERT_TRUE(index);
  std::string error;
  // The entries come in reverse on purpose; the leaf below must hold them by key and then by
  // record number.
  ASSERT_TRUE(index->AddTag("zip", "postal", KeyType::Character, 5,
                            {{"9    ", 4}, {"12399", 3}, {"12345", 2}, {"12345", 1}}, &error))
      << error;
  const std::string file = ReadFile(dir / "zip.cdx");
  // Two headers of 1024 bytes and two nodes of 512, with nothing after them.
  ASSERT_EQ(file.size(), 3072u);

  std::string header = Header(1024, 10, 0xE0, "");
  // Header() leaves bytes 504 and 505 zero, but the engine writes a value there, so the expected
  // page is patched, here and for the tag header.
  Put16(header, 504, 2);
  EXPECT_EQ(file.substr(0, 1024), header);

  // The tag was added as "zip" but is stored in upper case. Free space is 512 - 24 - 3 - 3 = 482.
  std::string directory = LeafHead(3, 1, 0xFFFFFFFF, 0xFFFFFFFF, 482, 0xFFFF, 0x0F, 0x0F, 16, 4, 4, 3);
  PutBytes(directory, 24, std::string("\x00\x06\x70", 3));  // 1536 | trail 7 << 20
  PutBytes(directory, 509, "ZIP");
  EXPECT_EQ(file.substr(1024, 512), directory);

  std::string tagHeader = Header(2560, 5, 0x60, "postal");
  Put16(tagHeader, 504, 8);
  EXPECT_EQ(file.substr(1536, 1024), tagHeader);

  // 10/3/3 bits in 2 bytes; "12345" twice (the second all duplicate), "12399" sharing "123",
  // "9" with four trailing blanks.
  std::string leaf = LeafHead(3, 4, 0xFFFFFFFF, 0xFFFFFFFF, 472, 0x3FF, 0x07, 0x07, 10, 3, 3, 2);
  // Each pair is a 16-bit number, low byte first. 0x1402 is record 2 with 5 duplicate bytes,
  // 0x0C03 is record 3 with 3 duplicates, and 0x8004 is record 4 with 4 trailing blanks.
  PutBytes(leaf, 24, std::string("\x01\x00\x02\x14\x03\x0C\x04\x80", 8));
  // The stored parts take 5, 0, 2 and 1 bytes from the page end downwards; record 2 stores none.
  // That leaves 512 - 24 - 8 - 8 = 472 free.
  PutBytes(leaf, 507, "12345");
  PutBytes(leaf, 505, "99");
  PutBytes(leaf, 504, "9");
  EXPECT_EQ(file.substr(2560, 512), leaf);
}

TEST(CdxTest, BinaryKeysKeepTheirTrailingBytes) {
  TempDir dir;
  auto index = CdxIndex::Create(Env::Default(), dir / "ship.cdx", nullptr);
  ASSERT_TRUE(index);
  // 1.0 encodes as BF F0 00 .. 00: six NULs that must be stored, not counted as blanks.
  const std::string one = KeyEncode::Number(1.0), two = KeyEncode::Number(2.0), blankish = std::string(8, ' ');
  ASSERT_TRUE(index->AddTag("Zone", "Zone", KeyType::Numeric, 8, {{one, 1}, {two, 2}, {blankish, 3}}, nullptr));
  index.reset();
  index = CdxIndex::Open(Env::Default(), dir / "ship.cdx", true, nullptr);
  ASSERT_TRUE(index);
  CdxTag* tag = index->FindTag("ZONE");
  // Open is not told the type, and the zero bytes of a number must not be treated as text padding.
  tag->SetKeyType(KeyType::Numeric);
  const auto keys = Scan(*tag);
  ASSERT_EQ(keys.size(), 3u);
  // Eight blanks are 0x20 bytes, below the 0xBF that starts 1.0, so record 3 comes first although
  // it was added last.
  EXPECT_EQ(keys[0].second, blankish);
  EXPECT_EQ(keys[1].second, one);
  EXPECT_EQ(keys[2].second, two);
  bool found = false;
  EXPECT_EQ(tag->Seek(two, &found), 2u);
  EXPECT_TRUE(found);
}

TEST(CdxTest, TagsAreAddedReplacedAndRemovedByName) {
  TempDir dir;
  const std::string path = dir / "BidStatus.cdx";
  {
    auto index = CdxIndex::Create(Env::Default(), path, nullptr);
    ASSERT_TRUE(index);
    ASSERT_TRUE(index->AddTag("Bid", "local_bid", KeyType::Character, 3, {{"B01", 1}, {"A01", 2}}, nullptr));
    ASSERT_TRUE(index->AddTag("code", "code", KeyType::Character, 2, {{"CA", 1}}, nullptr));
    ASSERT_TRUE(index->AddTag("ZIP", "postal", KeyType::Character, 5, {{"12345", 1}}, nullptr));
    // Replacing a tag gives the new keys; the old one's pages are reused.
    ASSERT_TRUE(index->AddTag("bid", "UPPER(local_bid)", KeyType::Character, 3, {{"C01", 3}}, nullptr));
    // Names are kept in upper case and listed in alphabetical order; "bid" replaced "Bid" and did
    // not add a second tag.
    EXPECT_EQ(index->TagNames(), (std::vector<std::string>{"BID", "CODE", "ZIP"}));
    EXPECT_TRUE(index->RemoveTag("Code"));
    EXPECT_FALSE(index->RemoveTag("code"));
    std::string error;
    // In turn: empty, starting with a digit, 11 characters where the directory's keys have 10, and
    // a character that names may not contain.
    for (const char* bad : {"", "1abc", "toolongname", "a-b"}) {
      EXPECT_FALSE(index->AddTag(bad, "x", KeyType::Character, 1, {}, &error)) << bad;
      EXPECT_FALSE(error.empty());
    }
    // Then a key length above 240, a key longer than its tag, an empty expression, and one too
    // long for the 512 bytes that a header has for it.
    EXPECT_FALSE(index->AddTag("x", "x", KeyType::Character, 241, {}, nullptr));
    EXPECT_FALSE(index->AddTag("x", "x", KeyType::Character, 2, {{"abc", 1}}, nullptr));
    EXPECT_FALSE(index->AddTag("x", "", KeyType::Character, 2, {}, nullptr));
    EXPECT_FALSE(index->AddTag("x", std::string(600, 'a'), KeyType::Character, 2, {}, nullptr));
  }
  auto index = CdxIndex::Open(Env::Default(), path, false, nullptr);
  ASSERT_TRUE(index);
  // "x" is missing, so the refused AddTag calls left nothing in the directory.
  EXPECT_EQ(index->TagNames(), (std::vector<std::string>{"BID", "ZIP"}));
  CdxTag* bid = index->FindTag("Bid");
  ASSERT_TRUE(bid);
  EXPECT_EQ(bid->Expression(), "UPPER(local_bid)");
  EXPECT_EQ(Scan(*bid), (std::vector<std::pair<std::uint32_t, std::string>>{{3, "C01"}}));
  EXPECT_EQ(index->FindTag("zip")->Count(), 1);
  EXPECT_EQ(index->FindTag("code"), nullptr);
}

TEST(CdxTest, UniqueTagsKeepTheFirstRecordOfAKey) {
  TempDir dir;
  const std::string path = dir / "u.cdx";
  {
    auto index = CdxIndex::Create(Env::Default(), path, nullptr);
    ASSERT_TRUE(index->AddTag("U", "code", KeyType::Character, 2, {{"AA", 1}}, nullptr));
  }
  // Mark the tag unique as another program would (options byte of its header).
  std::string bytes = ReadFile(path);
  // The options byte is at offset 14 of the tag header, which starts at 1536. 0x61 is the usual
  // 0x60 with the lowest bit set, the one that Unique() reports.
  bytes[1536 + 14] = static_cast<char>(0x61);
  WriteFile(path, bytes);
  auto index = CdxIndex::Open(Env::Default(), path, true, nullptr);
  ASSERT_TRUE(index);
  CdxTag* tag = index->FindTag("u");
  EXPECT_TRUE(tag->Unique());
  // Insert returns true although "AA" is already held by record 1; the scan below shows that
  // record 2 was not stored.
  EXPECT_TRUE(tag->Insert("AA", 2));
  EXPECT_TRUE(tag->Insert("AB", 3));
  EXPECT_EQ(Scan(*tag), (std::vector<std::pair<std::uint32_t, std::string>>{{1, "AA"}, {3, "AB"}}));
}

}  // namespace
}  // namespace corvanta::dbase
