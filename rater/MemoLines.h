#pragma once
#include <string>

#include "rater/Memo.h"

class QPlainTextEdit;

namespace corvanta {

// The status memo widget seen as a list of lines. Every line added ends with a line break,
// so the caret waits on an empty line below the last one and that empty line is no line of
// its own. Texts are the program's Windows-1252 bytes.
class TMemoLines : public TMemo {
 public:
  explicit TMemoLines(QPlainTextEdit* memo) : memo_(memo) {}

  int Count() const override;
  // Adds a line at the end and scrolls to it.
  void Add(const std::string& line) override;
  std::string Last() const override;
  void ReplaceLast(const std::string& line) override;
  void DeleteFirst() override { Delete(0); }
  // Deletes the line at index (0 is the first); an index out of range does nothing.
  void Delete(int index);

 private:
  QPlainTextEdit* memo_;
};

}  // namespace corvanta
