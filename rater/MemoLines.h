#pragma once
#include <string>

class QPlainTextEdit;

namespace corvanta {

// The status memo seen as a list of lines. Every line added ends with a line break, so the
// caret waits on an empty line below the last one and that empty line is no line of its own.
// Texts are the program's Windows-1252 bytes.
class TMemoLines {
 public:
  explicit TMemoLines(QPlainTextEdit* memo) : memo_(memo) {}

  int Count() const;
  // Adds a line at the end and scrolls to it.
  void Add(const std::string& line);
  // The last line; "" when the memo holds none.
  std::string Last() const;
  // Replaces the last line's text; adds the line when the memo holds none.
  void SetLast(const std::string& line);
  // Deletes the line at index (0 is the first); an index out of range does nothing.
  void Delete(int index);

 private:
  QPlainTextEdit* memo_;
};

}  // namespace corvanta
