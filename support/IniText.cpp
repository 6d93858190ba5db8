/*
 * Edits settings text in place, so whatever a change does not concern keeps its bytes. Set cuts
 * the text into lines by offset, classifies each one, and notes the lines that hold the key and
 * the last header or key line of the section. It then takes the first case that fits: overwrite
 * the values, add a line to the section, insert at the top, or append a new section. The offsets
 * describe the text before the edit, so no edit may shift a line that is still to be used.
 */
#include "support/IniText.h"

#include <string_view>
#include <vector>

#include "support/AsciiCase.h"

namespace corvanta {
namespace {

// One line of the text: its content [begin, end) and where the next line begins.
struct Line {
  std::size_t begin, end, next;
};

// "a\r\nb" gives {0, 1, 3} and {3, 4, 4}. Only a last line without a line end has next equal to
// end, which Set relies on. Empty text gives no lines.
std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t eol = text.find_first_of("\r\n", pos);
    if (eol == std::string::npos) {
      lines.push_back({pos, text.size(), text.size()});
      break;
    }
    const std::size_t next = text[eol] == '\r' && eol + 1 < text.size() && text[eol + 1] == '\n' ? eol + 2 : eol + 1;
    lines.push_back({pos, eol, next});
    pos = next;
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// What a line is to the settings reader.
struct LineKind {
  enum { Other, Section, Key } kind = Other;
  std::string_view name;        // the section's or the key's name
  std::size_t valueBegin = 0;   // a key's value, from here to the line's end
};

// For "  key = v" the name is "key" and valueBegin is 8, counted from the line's start. The name
// is a view into the line, so it must not be used after the text changes.
LineKind Classify(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  if (start == line.size() || line[start] == ';' || line[start] == '#') return {};
  if (line[start] == '[') {
    const std::size_t close = line.find(']', start);
    if (close == std::string_view::npos) return {};
    return {LineKind::Section, Trim(line.substr(start + 1, close - start - 1)), 0};
  }
  const std::size_t eq = line.find('=', start);
  if (eq == std::string_view::npos || eq == start) return {};
  std::size_t value = eq + 1;
  while (value < line.size() && IsBlank(line[value])) ++value;
  return {LineKind::Key, Trim(line.substr(start, eq - start)), value};
}

std::string FirstLineEnd(const std::string& text) {
  const std::size_t eol = text.find_first_of("\r\n");
  if (eol == std::string::npos) return "\n";
  if (text[eol] == '\r') return eol + 1 < text.size() && text[eol + 1] == '\n' ? "\r\n" : "\r";
  return "\n";
}

}  // namespace

// The line end is taken from text_, not from the moved-from parameter; this needs text_ to be
// declared before eol_.
TIniText::TIniText(std::string text) : text_(std::move(text)), eol_(FirstLineEnd(text_)) {}

void TIniText::Set(const std::string& section, const std::string& key, const std::string& value) {
  const std::vector<Line> lines = SplitLines(text_);
  std::vector<const Line*> holders;
  const Line* last = nullptr;  // the section's last header or key line
  // Keys ahead of the first header belong to the section with the empty name.
  bool inSection = section.empty();
  for (const Line& line : lines) {
    const LineKind kind = Classify(std::string_view(text_).substr(line.begin, line.end - line.begin));
    if (kind.kind == LineKind::Section) {
      inSection = EqualNoCase(kind.name, section);
      if (inSection) last = &line;
    } else if (kind.kind == LineKind::Key && inSection) {
      last = &line;
      if (EqualNoCase(kind.name, key)) holders.push_back(&line);
    }
  }
  if (!holders.empty()) {
    // From the back, so the offsets of earlier lines stay good.
    for (auto it = holders.rbegin(); it != holders.rend(); ++it) {
      const Line& line = **it;
      // Blanks after "=" stay, while blanks behind the old value are replaced along with it.
      const std::size_t from =
          line.begin + Classify(std::string_view(text_).substr(line.begin, line.end - line.begin)).valueBegin;
      text_.replace(from, line.end - from, value);
    }
    return;
  }
  const std::string entry = key + "=" + value;
  if (last) {
    if (last->next == last->end) text_.insert(last->next, eol_ + entry);  // the text's last line, without an end
    else text_.insert(last->next, entry + eol_);
    return;
  }
  if (section.empty()) {
    text_.insert(0, entry + eol_);
    return;
  }
  if (!text_.empty()) {
    if (text_.back() != '\n' && text_.back() != '\r') text_ += eol_;
    int blanks = 0;
    // Empty lines already at the end count: "x=1\n\n" has one, so one more is added.
    for (auto it = lines.rbegin(); it != lines.rend() && blanks < 2 && it->begin == it->end; ++it) ++blanks;
    for (; blanks < 2; ++blanks) text_ += eol_;
  }
  text_ += "[" + section + "]" + eol_ + entry + eol_;
}

}  // namespace corvanta
