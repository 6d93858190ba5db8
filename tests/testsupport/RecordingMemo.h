#pragma once
#include <string>
#include <vector>

#include "rater/Memo.h"

namespace corvanta::test {

// The status memo for tests of the core: keeps the lines it is given, nothing shown.
class RecordingMemo : public TMemo {
 public:
  int Count() const override { return static_cast<int>(lines_.size()); }
  void Add(const std::string& line) override { lines_.push_back(line); }
  std::string Last() const override { return lines_.empty() ? std::string() : lines_.back(); }
  void ReplaceLast(const std::string& line) override {
    if (lines_.empty()) lines_.push_back(line);
    else lines_.back() = line;
  }
  void DeleteFirst() override {
    if (!lines_.empty()) lines_.erase(lines_.begin());
  }

  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace corvanta::test
