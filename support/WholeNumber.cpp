/*
 * Converts text to a 32-bit integer in one pass, gathering the digits in 64 bits so that range
 * checks come before any narrowing.
 */
#include "support/WholeNumber.h"

namespace corvanta {

bool TryWholeNumber(const std::string& text, std::int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Catches texts with no digits at all: "", "-", "$" and "0x".
  if (i == text.size()) return false;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * base + d;
    // The limit is one above INT32_MAX so that "-2147483648" gets through. Testing after each
    // digit keeps v from overflowing, however long the text is.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  // Turns away "2147483648" without a minus sign, which the limit in the loop lets pass.
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

std::int32_t WholeNumberOr(const std::string& text, std::int32_t fallback) {
  std::int32_t v = fallback;
  return TryWholeNumber(text, v) ? v : fallback;
}

}  // namespace corvanta
