#pragma once
#include <string>

namespace corvanta {

// The status memo as the core sees it: a list of lines of Windows-1252 bytes. The window's
// memo widget implements it; tests record the lines instead.
class TMemo {
 public:
  virtual ~TMemo() = default;

  virtual int Count() const = 0;
  // Adds a line at the end.
  virtual void Add(const std::string& line) = 0;
  // The last line; "" when the memo holds none.
  virtual std::string Last() const = 0;
  // Replaces the last line's text; adds the line when the memo holds none.
  virtual void ReplaceLast(const std::string& line) = 0;
  // ReplaceLast for a progress line that follows itself many times a second: a memo that
  // shows its lines may show only the latest one each time it is drawn.
  virtual void ShowProgress(const std::string& line) { ReplaceLast(line); }
  // Deletes the first line; nothing when the memo holds none.
  virtual void DeleteFirst() = 0;
};

}  // namespace corvanta
