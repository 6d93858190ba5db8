#pragma once
// One 512-byte node of a compact index tree, decoded, and its byte layout.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta::dbase {

inline constexpr std::uint32_t kCdxPageSize = 512;
inline constexpr std::uint32_t kCdxNone = 0xFFFFFFFFu;  // "-1": no sibling, no free list
inline constexpr int kCdxMaxKeyLength = 240;

using CdxPage = std::array<std::uint8_t, kCdxPageSize>;

// How the keys of one tree are laid out: their length and the byte that trailing-count
// compression stands for (blank for character keys, NUL for binary keys).
struct CdxKeyForm {
  int length = 0;
  char pad = ' ';
  bool trimTrail = true;  // whether the writer counts trailing pad bytes (never for binary keys)
};

struct CdxEntry {
  std::string key;           // exactly form.length bytes
  std::uint32_t recno = 0;   // record number, or a tag-header offset in the tag directory
  std::uint32_t child = 0;   // interior nodes only: offset of the child node
};

// A decoded node. Attributes: 1 root, 2 leaf, summed.
struct CdxNode {
  std::uint32_t offset = 0;
  std::uint16_t attributes = 0;
  std::uint32_t left = kCdxNone;
  std::uint32_t right = kCdxNone;
  std::vector<CdxEntry> entries;

  bool IsLeaf() const { return (attributes & 2) != 0; }
  bool IsRoot() const { return (attributes & 1) != 0; }
};

// Orders entries by key bytes, then record number.
int CompareEntry(std::string_view keyA, std::uint32_t recA, std::string_view keyB, std::uint32_t recB);

// Decodes a node; false with a message when its counts, bit widths or key bytes do not fit
// the page or the key form, or its entries are out of order.
bool DecodeNode(const CdxPage& page, const CdxKeyForm& form, CdxNode* node, std::string* error);

// Encodes a node; false when its entries do not fit one page.
bool EncodeNode(const CdxNode& node, const CdxKeyForm& form, CdxPage* page);

// Bytes of the 488-byte leaf area that these entries take.
std::size_t LeafBytes(const std::vector<CdxEntry>& entries, const CdxKeyForm& form);
inline constexpr std::size_t kCdxLeafArea = 488;

// Width in bytes of a leaf's packed entries when its largest record number is maxRecno.
unsigned LeafInfoBytes(std::uint32_t maxRecno, int keyLength);
// Bytes one entry takes in a leaf with packed entries infoBytes wide; prev is the entry
// before it in the same node, or nullptr for a node's first entry.
std::size_t LeafEntryBytes(const std::string* prev, const std::string& key, const CdxKeyForm& form, unsigned infoBytes);

// Entries that fit an interior node.
inline std::size_t InteriorCapacity(int keyLength) { return 500 / static_cast<std::size_t>(keyLength + 8); }

// Whether the entries fit one node of that kind.
bool NodeFits(bool leaf, const std::vector<CdxEntry>& entries, const CdxKeyForm& form);

}  // namespace corvanta::dbase
