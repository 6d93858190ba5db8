#pragma once
// The 1024-byte header of a compact index tree: the file header of the tag directory and
// the header of each tag.
#include <array>
#include <cstdint>
#include <string>

namespace corvanta::dbase {

inline constexpr std::uint32_t kCdxHeaderSize = 1024;
using CdxHeaderBytes = std::array<std::uint8_t, kCdxHeaderSize>;

struct CdxHeader {
  enum Options : std::uint8_t { Unique = 0x01, HasFor = 0x08, Compact = 0x20, Compound = 0x40, Structural = 0x80 };

  std::uint32_t root = 0;
  std::uint32_t freeList = 0xFFFFFFFFu;
  int keyLength = 0;
  std::uint8_t options = Compact | Compound;
  std::uint8_t signature = 1;
  bool descending = false;
  std::string expression;
  std::string forExpression;
};

// False with a message when the key length is outside 1..240 or the expression pool
// holds no NUL-terminated key expression. Bytes it does not know are ignored.
bool DecodeHeader(const CdxHeaderBytes& bytes, CdxHeader* header, std::string* error);
// False when the expressions do not fit the 512-byte pool.
bool EncodeHeader(const CdxHeader& header, CdxHeaderBytes* bytes);

}  // namespace corvanta::dbase
