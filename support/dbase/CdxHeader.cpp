/*
 * Converts the 1024-byte header block to and from a CdxHeader. Numeric fields are little-endian
 * and sit in the first 512 bytes, and the second half is a pool holding the key expression
 * followed by the FOR expression. Decoding finds the expressions by their NULs and ignores the
 * stored pool lengths, while encoding computes those lengths afresh.
 */
#include "support/dbase/CdxHeader.h"

#include <cstring>

#include "support/dbase/CdxNode.h"

namespace corvanta::dbase {
namespace {

constexpr std::size_t kPool = 512;

std::uint32_t Get16(const CdxHeaderBytes& b, std::size_t at) { return b[at] | (std::uint32_t{b[at + 1]} << 8); }
std::uint32_t Get32(const CdxHeaderBytes& b, std::size_t at) {
  return b[at] | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 3]} << 24);
}
void Put16(CdxHeaderBytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(CdxHeaderBytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// The numeric fields are assigned before the checks, so on false the header is already partly
// overwritten.
bool DecodeHeader(const CdxHeaderBytes& b, CdxHeader* h, std::string* error) {
  h->root = Get32(b, 0);
  h->freeList = Get32(b, 4);
  h->keyLength = static_cast<int>(Get16(b, 12));
  h->options = b[14];
  h->signature = b[15];
  h->descending = Get16(b, 502) != 0;
  if (h->keyLength < 1 || h->keyLength > kCdxMaxKeyLength) {
    if (error) *error = "key length " + std::to_string(h->keyLength) + " is outside 1..240";
    return false;
  }
  const char* pool = reinterpret_cast<const char*>(b.data() + kPool);
  const void* nul = std::memchr(pool, 0, kPool);
  if (!nul) {
    if (error) *error = "key expression is not terminated";
    return false;
  }
  const std::size_t keyEnd = static_cast<std::size_t>(static_cast<const char*>(nul) - pool);
  h->expression.assign(pool, keyEnd);
  h->forExpression.clear();
  if (h->options & CdxHeader::HasFor) {
    // The FOR expression follows the key expression's NUL.
    const char* rest = pool + keyEnd + 1;
    const std::size_t left = kPool - keyEnd - 1;
    const void* end = std::memchr(rest, 0, left);
    // An unterminated FOR expression is accepted and runs to the end of the pool. If the key's NUL
    // is the last pool byte, left is 0 and the result is empty.
    h->forExpression.assign(rest, end ? static_cast<std::size_t>(static_cast<const char*>(end) - rest) : left);
  }
  return true;
}

bool EncodeHeader(const CdxHeader& h, CdxHeaderBytes* out) {
  CdxHeaderBytes& b = *out;
  b.fill(0);
  // Both pools count their NUL terminator; an absent FOR expression is the empty string.
  const std::size_t keyPool = h.expression.size() + 1;
  const std::size_t forPool = h.forExpression.size() + 1;
  // Expressions "NAME" and "" take 5 + 1 = 6 bytes. An embedded NUL is refused because decoding
  // would cut the expression there.
  if (keyPool + forPool > kPool || h.expression.find('\0') != std::string::npos ||
      h.forExpression.find('\0') != std::string::npos) {
    return false;
  }
  Put32(b, 0, h.root);
  Put32(b, 4, h.freeList);
  Put16(b, 12, static_cast<std::uint32_t>(h.keyLength));
  b[14] = static_cast<std::uint8_t>(h.options | (h.forExpression.empty() ? 0 : CdxHeader::HasFor));
  b[15] = h.signature;
  Put16(b, 502, h.descending ? 1 : 0);
  Put16(b, 504, static_cast<std::uint32_t>(keyPool + forPool));
  Put16(b, 506, static_cast<std::uint32_t>(forPool));
  Put16(b, 510, static_cast<std::uint32_t>(keyPool));
  // The copies leave out the terminators; the zero fill above supplies them.
  std::memcpy(b.data() + kPool, h.expression.data(), h.expression.size());
  std::memcpy(b.data() + kPool + keyPool, h.forExpression.data(), h.forExpression.size());
  return true;
}

}  // namespace corvanta::dbase
