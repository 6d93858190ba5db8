#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace corvanta::ot {

// The comma-separated fields of one line; the format has no quoting, so "a,,b" is three
// fields and an empty line is one empty field.
std::vector<std::string> SplitCommas(std::string_view line);
// The same into `fields`, as views into the line: for one line after another.
void SplitCommas(std::string_view line, std::vector<std::string_view>& fields);

// A decimal number written wholly as one ("12", "-3", "2.500"); false for anything else
// (blanks, letters, an empty text), whatever the locale.
bool ParseDecimal(std::string_view text, double& value);

// The lines of a text file with CR LF (or bare LF) ends; a last line without an end counts.
// Views into the text.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace corvanta::ot
