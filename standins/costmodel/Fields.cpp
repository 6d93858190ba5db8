/*
 * Cuts text into lines and lines into fields, and reads decimal numbers. The splitters that return
 * views copy nothing, so the text must outlive their results.
 */
#include "Fields.h"

#include <cctype>
#include <charconv>

namespace corvanta::ot {

std::vector<std::string> SplitCommas(std::string_view line) {
  std::vector<std::string_view> fields;
  SplitCommas(line, fields);
  // Copies the views into strings, so this result may outlive the line.
  return {fields.begin(), fields.end()};
}

void SplitCommas(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) break;
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  // What follows the last comma is a field even when empty, so "a," gives two.
  fields.push_back(line.substr(start));
}

bool ParseDecimal(std::string_view text, double& value) {
  if (text.empty()) return false;
  // from_chars reads no leading '+' and ignores the locale: digits, one point, a sign.
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // Requiring the end refuses texts read only in part: "1.2.3" stops at the second point.
  return ec == std::errc() && ptr == end;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Stopping at the text's size means a final line end adds no empty line.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = next;
  }
  return lines;
}

}  // namespace corvanta::ot
