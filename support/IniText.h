#pragma once
#include <string>

namespace corvanta {

// The text of a settings file, changed line by line: setting a value rewrites only the
// lines that hold that key, so comments, blank lines, lines without "=" and the file's line
// ends stay exactly as they were. Lines are read as the settings reader reads them:
// "[name]" opens a section, "key=value" sets a key (blanks around both trimmed), a line
// starting with ";" or "#" is a comment; names are matched without regard to case.
class TIniText {
 public:
  explicit TIniText(std::string text = "");

  // Sets the value in every line that holds the key in that section (a key given twice is
  // read by its last line, so all of them change). A new key goes after the section's last
  // key; a new section goes at the end, after two blank lines. New lines take the file's
  // first line end, or LF in a file without one.
  void Set(const std::string& section, const std::string& key, const std::string& value);

  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::string eol_;
};

}  // namespace corvanta
