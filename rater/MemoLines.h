#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "rater/Memo.h"

class QPlainTextEdit;
class QTimer;

namespace corvanta {

// The status memo widget seen as a list of lines. Every line added ends with a line break,
// so the caret waits on an empty line below the last one and that empty line is no line of
// its own. Texts are the program's Windows-1252 bytes.
// A progress line within 10 ms of the last one the widget took waits, the latest replacing
// the one before, until the window next handles its messages or a line is added or deleted
// (Last() gives it meanwhile): an edit of the widget costs more than the rows between two
// progress lines.
class TMemoLines : public TMemo {
 public:
  explicit TMemoLines(QPlainTextEdit* memo);
  ~TMemoLines() override;

  int Count() const override;
  // Adds a line at the end and scrolls to it.
  void Add(const std::string& line) override;
  std::string Last() const override;
  void ReplaceLast(const std::string& line) override;
  void ShowProgress(const std::string& line) override;
  void DeleteFirst() override { Delete(0); }
  // Deletes the line at index (0 is the first); an index out of range does nothing.
  void Delete(int index);

 private:
  // The waiting progress line, if any, into the widget.
  void ShowWaiting();
  void Replace(const std::string& line);

  QPlainTextEdit* memo_;
  std::unique_ptr<QTimer> waitTimer_;  // fires when the window next handles its messages
  bool waiting_ = false;
  std::string waitingLine_;
  std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace corvanta
