/*
 * Translates 512-byte pages to decoded nodes and back, and measures entries so that a caller can
 * tell beforehand whether they fit. In a leaf, a table of packed numbers grows up from byte 24
 * while key bytes grow down from the page end. Each leaf key is stored without the prefix it
 * shares with the previous key and without its trailing padding. Interior nodes hold fixed-size
 * records instead. The measuring functions and the encoder share the same width, prefix and
 * padding helpers and must keep doing so, or a node that was measured to fit could fail to encode.
 */
#include "support/dbase/CdxNode.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace corvanta::dbase {
namespace {

constexpr std::size_t kLeafHeader = 24;
constexpr std::size_t kInteriorHeader = 12;

std::uint32_t Get16(const CdxPage& p, std::size_t at) { return p[at] | (std::uint32_t{p[at + 1]} << 8); }
std::uint32_t Get32(const CdxPage& p, std::size_t at) {
  return p[at] | (std::uint32_t{p[at + 1]} << 8) | (std::uint32_t{p[at + 2]} << 16) | (std::uint32_t{p[at + 3]} << 24);
}
std::uint32_t Get32BE(const CdxPage& p, std::size_t at) {
  return (std::uint32_t{p[at]} << 24) | (std::uint32_t{p[at + 1]} << 16) | (std::uint32_t{p[at + 2]} << 8) | p[at + 3];
}
void Put16(CdxPage& p, std::size_t at, std::uint32_t v) {
  p[at] = static_cast<std::uint8_t>(v);
  p[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(CdxPage& p, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put32BE(CdxPage& p, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// Shifting a 64-bit value by 64 or more is undefined in C++, so such a shift yields 0 here.
std::uint64_t ShiftRight(std::uint64_t v, unsigned bits) { return bits >= 64 ? 0 : v >> bits; }

bool Fail(std::string* error, const char* message) {
  if (error) *error = message;
  return false;
}

// Bit widths of a leaf's packed entries: the smallest that hold the largest record number
// and counts up to the key length, with the record number taking the rest of the bytes.
struct LeafWidths {
  unsigned recBits = 0, countBits = 0, bytes = 0;
};

// For a largest record number of 1000 and key length 10, the counts need 4 bits each and the
// record 10. That is 18 bits, rounded up to 3 bytes, and the record number then gets 24 - 8 = 16
// bits.
LeafWidths WidthsFor(const std::vector<CdxEntry>& entries, int keyLength) {
  std::uint32_t maxRec = 0;
  for (const CdxEntry& e : entries) maxRec = std::max(maxRec, e.recno);
  LeafWidths w;
  w.countBits = static_cast<unsigned>(std::bit_width(static_cast<unsigned>(keyLength)));
  const unsigned recMin = std::max(1u, static_cast<unsigned>(std::bit_width(maxRec)));
  w.bytes = (recMin + 2 * w.countBits + 7) / 8;
  // The cap matters for short keys: with key length 1 and a 32-bit record number, 5 bytes would
  // leave 38 bits for the record.
  w.recBits = std::min(32u, 8 * w.bytes - 2 * w.countBits);
  return w;
}

// A key made up entirely of padding gives its full length, so none of its bytes are stored.
std::size_t TrailOf(const std::string& key, const CdxKeyForm& form) {
  if (!form.trimTrail) return 0;
  std::size_t n = 0;
  while (n < key.size() && key[key.size() - 1 - n] == form.pad) ++n;
  return n;
}

// Shared prefix with the previous key, kept clear of both keys' trailing padding.
std::size_t DupOf(const std::string& prev, std::size_t prevTrail, const std::string& key, std::size_t trail) {
  const std::size_t limit = std::min(key.size() - trail, prev.size() - prevTrail);
  std::size_t n = 0;
  while (n < limit && prev[n] == key[n]) ++n;
  return n;
}

// Rebuilds full keys in order, each from the one before it. Masks and bit widths are read from the
// page, so leaves packed with other widths than WidthsFor picks can be read too.
bool DecodeLeaf(const CdxPage& p, const CdxKeyForm& form, CdxNode* node, std::string* error) {
  const std::size_t count = Get16(p, 2);
  const std::uint32_t recMask = Get32(p, 14);
  const std::uint32_t dupMask = p[18], trailMask = p[19];
  const unsigned recBits = p[20], dupBits = p[21], trailBits = p[22], bytes = p[23];
  // An empty leaf is valid, and its width fields are not looked at.
  if (count == 0) return true;
  if (bytes < 1 || bytes > 8 || recBits > 32 || dupBits > 8 || trailBits > 8 ||
      recBits + dupBits + trailBits > 8 * bytes) {
    return Fail(error, "leaf node with impossible bit widths");
  }
  if (count * bytes > kCdxLeafArea) return Fail(error, "leaf node with too many keys");
  const std::size_t keyLength = static_cast<std::size_t>(form.length);
  std::size_t keyEnd = kCdxPageSize;
  const std::size_t infoEnd = kLeafHeader + count * bytes;
  node->entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t v = 0;
    for (unsigned b = 0; b < bytes; ++b) v |= std::uint64_t{p[kLeafHeader + i * bytes + b]} << (8 * b);
    const std::uint32_t rec = static_cast<std::uint32_t>(v) & recMask;
    const std::size_t dup = ShiftRight(v, recBits) & dupMask;
    const std::size_t trail = ShiftRight(v, recBits + dupBits) & trailMask;
    // The first entry has no previous key to borrow from. Counts above the key length would make
    // the subtraction below wrap around.
    if (dup + trail > keyLength || (i == 0 && dup != 0)) return Fail(error, "leaf entry with bad key counts");
    const std::size_t stored = keyLength - dup - trail;
    // Written as a sum because keyEnd - stored could wrap below zero. Keys may reach down to the
    // end of the entry table but not into it.
    if (keyEnd < infoEnd + stored) return Fail(error, "leaf keys overlap the entry table");
    keyEnd -= stored;
    CdxEntry e;
    e.recno = rec;
    e.key.reserve(keyLength);
    if (dup) e.key.assign(node->entries.back().key, 0, dup);
    e.key.append(reinterpret_cast<const char*>(p.data() + keyEnd), stored);
    e.key.append(trail, form.pad);
    if (i > 0) {
      const CdxEntry& prev = node->entries.back();
      // Order must be strictly ascending, so a repeated pair of key and record number is rejected
      // as well.
      if (CompareEntry(prev.key, prev.recno, e.key, e.recno) >= 0) return Fail(error, "leaf entries out of order");
    }
    node->entries.push_back(std::move(e));
  }
  return true;
}

bool DecodeInterior(const CdxPage& p, const CdxKeyForm& form, CdxNode* node, std::string* error) {
  const std::size_t count = Get16(p, 2);
  const std::size_t keyLength = static_cast<std::size_t>(form.length);
  // Bounds the reads below. With key length 10 a record takes 18 bytes, so 27 fit and the last one
  // ends at byte 12 + 27 * 18 = 498.
  if (count > InteriorCapacity(form.length)) return Fail(error, "interior node with too many keys");
  if (count == 0) return Fail(error, "interior node without keys");
  node->entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kInteriorHeader + i * (keyLength + 8);
    CdxEntry e;
    e.key.assign(reinterpret_cast<const char*>(p.data() + at), keyLength);
    // Record number and child offset are big-endian, unlike the little-endian fields at the start
    // of the page.
    e.recno = Get32BE(p, at + keyLength);
    e.child = Get32BE(p, at + keyLength + 4);
    if (i > 0) {
      const CdxEntry& prev = node->entries.back();
      if (CompareEntry(prev.key, prev.recno, e.key, e.recno) >= 0) return Fail(error, "interior entries out of order");
    }
    node->entries.push_back(std::move(e));
  }
  return true;
}

}  // namespace

int CompareEntry(std::string_view keyA, std::uint32_t recA, std::string_view keyB, std::uint32_t recB) {
  // string_view compares characters as unsigned bytes, so bytes from 0x80 up sort after ASCII.
  // Both decoders check entries against this order.
  const int c = keyA.compare(keyB);
  if (c != 0) return c < 0 ? -1 : 1;
  return recA < recB ? -1 : (recA > recB ? 1 : 0);
}

// Does not set node->offset, since the page does not hold its own position. After a failure the
// node may contain some of the entries.
bool DecodeNode(const CdxPage& page, const CdxKeyForm& form, CdxNode* node, std::string* error) {
  if (form.length < 1 || form.length > kCdxMaxKeyLength) return Fail(error, "bad key length");
  node->attributes = static_cast<std::uint16_t>(Get16(page, 0));
  node->left = Get32(page, 4);
  node->right = Get32(page, 8);
  node->entries.clear();
  if (node->attributes > 3) return Fail(error, "node with unknown attributes");
  return node->IsLeaf() ? DecodeLeaf(page, form, node, error) : DecodeInterior(page, form, node, error);
}

unsigned LeafInfoBytes(std::uint32_t maxRecno, int keyLength) {
  // The width depends on the entries solely through their largest record number, so a single entry
  // stands in for the whole leaf.
  return WidthsFor({CdxEntry{std::string(), maxRecno, 0}}, keyLength).bytes;
}

// Added up over a node's entries, with infoBytes taken from its largest record number, this equals
// LeafBytes.
std::size_t LeafEntryBytes(const std::string* prev, const std::string& key, const CdxKeyForm& form, unsigned infoBytes) {
  const std::size_t trail = TrailOf(key, form);
  const std::size_t dup = prev ? DupOf(*prev, TrailOf(*prev, form), key, trail) : 0;
  return infoBytes + key.size() - dup - trail;
}

std::size_t LeafBytes(const std::vector<CdxEntry>& entries, const CdxKeyForm& form) {
  // The largest record number sets the width for the whole leaf: with key length 10, going from
  // 65535 to 65536 widens each entry from 3 to 4 bytes.
  const LeafWidths w = WidthsFor(entries, form.length);
  std::size_t total = entries.size() * w.bytes;
  std::size_t prevTrail = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& key = entries[i].key;
    const std::size_t trail = TrailOf(key, form);
    const std::size_t dup = i == 0 ? 0 : DupOf(entries[i - 1].key, prevTrail, key, trail);
    total += key.size() - dup - trail;
    prevTrail = trail;
  }
  return total;
}

bool NodeFits(bool leaf, const std::vector<CdxEntry>& entries, const CdxKeyForm& form) {
  return leaf ? LeafBytes(entries, form) <= kCdxLeafArea : entries.size() <= InteriorCapacity(form.length);
}

// The page is cleared and partly written before the checks, so its contents are of no use after
// false.
bool EncodeNode(const CdxNode& node, const CdxKeyForm& form, CdxPage* page) {
  CdxPage& p = *page;
  p.fill(0);
  Put16(p, 0, node.attributes);
  Put16(p, 2, static_cast<std::uint32_t>(node.entries.size()));
  Put32(p, 4, node.left);
  Put32(p, 8, node.right);
  const std::size_t keyLength = static_cast<std::size_t>(form.length);
  for (const CdxEntry& e : node.entries) {
    // The copies below read keyLength bytes from each key, so a shorter key would be read past its
    // end.
    if (e.key.size() != keyLength) return false;
  }
  if (!node.IsLeaf()) {
    if (node.entries.size() > InteriorCapacity(form.length)) return false;
    for (std::size_t i = 0; i < node.entries.size(); ++i) {
      const std::size_t at = kInteriorHeader + i * (keyLength + 8);
      std::memcpy(p.data() + at, node.entries[i].key.data(), keyLength);
      Put32BE(p, at + keyLength, node.entries[i].recno);
      Put32BE(p, at + keyLength + 4, node.entries[i].child);
    }
    return true;
  }
  const LeafWidths w = WidthsFor(node.entries, form.length);
  const std::size_t used = LeafBytes(node.entries, form);
  if (used > kCdxLeafArea) return false;
  // Records the bytes left free between the entry table and the keys.
  Put16(p, 12, static_cast<std::uint32_t>(kCdxLeafArea - used));
  // Shifting a 32-bit one by 32 is undefined, so the full mask is written out.
  Put32(p, 14, w.recBits >= 32 ? 0xFFFFFFFFu : (1u << w.recBits) - 1);
  p[18] = static_cast<std::uint8_t>((1u << w.countBits) - 1);
  p[19] = p[18];
  p[20] = static_cast<std::uint8_t>(w.recBits);
  p[21] = static_cast<std::uint8_t>(w.countBits);
  p[22] = static_cast<std::uint8_t>(w.countBits);
  p[23] = static_cast<std::uint8_t>(w.bytes);
  std::size_t keyEnd = kCdxPageSize;
  std::size_t prevTrail = 0;
  for (std::size_t i = 0; i < node.entries.size(); ++i) {
    const CdxEntry& e = node.entries[i];
    const std::size_t trail = TrailOf(e.key, form);
    const std::size_t dup = i == 0 ? 0 : DupOf(node.entries[i - 1].key, prevTrail, e.key, trail);
    const std::size_t stored = keyLength - dup - trail;
    // Record number in the low bits, then dup, then trail. With 16 and 4 bits, record 5, dup 2 and
    // trail 4 pack to 0x420005, written low byte first as 05 00 42.
    const std::uint64_t v = std::uint64_t{e.recno} | (std::uint64_t{dup} << w.recBits) |
                            (std::uint64_t{trail} << (w.recBits + w.countBits));
    for (unsigned b = 0; b < w.bytes; ++b) {
      p[kLeafHeader + i * w.bytes + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    // The check of used against the leaf area guarantees that keys moving down never run into the
    // table moving up.
    keyEnd -= stored;
    std::memcpy(p.data() + keyEnd, e.key.data() + dup, stored);
    prevTrail = trail;
  }
  return true;
}

}  // namespace corvanta::dbase
