#pragma once
#include <cstdint>
#include <string>

namespace corvanta {

// Reads a whole number of 32 bits as the settings and edit boxes take it: leading blanks,
// an optional sign, then decimal digits, or hexadecimal after "$" or "0x". False (value
// untouched) when anything else follows, when there are no digits, or out of range.
bool TryWholeNumber(const std::string& text, std::int32_t& value);

// The text's value, or fallback when it is not a whole number.
std::int32_t WholeNumberOr(const std::string& text, std::int32_t fallback);

}  // namespace corvanta
