#pragma once
// Byte-level helpers for assembling and inspecting .cdx files by hand in tests, written
// from the published layout and independent of the engine's own codec.
#include <cstdint>
#include <string>

namespace corvanta::dbase::test {

inline void Put16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutBE32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}
inline void PutBytes(std::string& b, std::size_t at, const std::string& bytes) { b.replace(at, bytes.size(), bytes); }
inline std::uint32_t Get16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8);
}
inline std::uint32_t Get32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// A 1024-byte index header: root, no free list, key length, options, the expression pool.
inline std::string Header(std::uint32_t root, int keyLength, std::uint8_t options, const std::string& expression,
                          bool descending = false) {
  std::string h(1024, '\0');
  Put32(h, 0, root);
  Put32(h, 4, 0xFFFFFFFFu);
  Put16(h, 12, static_cast<std::uint32_t>(keyLength));
  h[14] = static_cast<char>(options);
  h[15] = 1;
  Put16(h, 502, descending ? 1 : 0);
  Put16(h, 506, 1);
  Put16(h, 510, static_cast<std::uint32_t>(expression.size() + 1));
  PutBytes(h, 512, expression);
  return h;
}

// The first 24 bytes of a leaf node; entries and key bytes are placed by the caller.
inline std::string LeafHead(std::uint16_t attributes, std::uint16_t count, std::uint32_t left, std::uint32_t right,
                            std::uint16_t freeSpace, std::uint32_t recMask, std::uint8_t dupMask, std::uint8_t trailMask,
                            std::uint8_t recBits, std::uint8_t dupBits, std::uint8_t trailBits, std::uint8_t bytes) {
  std::string p(512, '\0');
  Put16(p, 0, attributes);
  Put16(p, 2, count);
  Put32(p, 4, left);
  Put32(p, 8, right);
  Put16(p, 12, freeSpace);
  Put32(p, 14, recMask);
  p[18] = static_cast<char>(dupMask);
  p[19] = static_cast<char>(trailMask);
  p[20] = static_cast<char>(recBits);
  p[21] = static_cast<char>(dupBits);
  p[22] = static_cast<char>(trailBits);
  p[23] = static_cast<char>(bytes);
  return p;
}

}  // namespace corvanta::dbase::test
