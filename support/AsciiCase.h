#pragma once
#include <string>
#include <string_view>

namespace corvanta {

// Letter case of the program's single-byte texts: only the ASCII letters change, whatever
// the locale, so Windows-1252 bytes above 127 stay as they are.
std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace corvanta
