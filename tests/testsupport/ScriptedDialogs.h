#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rater/Dialogs.h"

namespace corvanta::test {

// One dialog the program showed, as the scripted seam recorded it.
struct DialogCall {
  enum class Kind { Message, Input, Confirm, Browse };
  Kind kind;
  std::string caption;
  std::string text;  // message, prompt or question; the starting folder of a browse
  Dialogs::Icon icon = Dialogs::Icon::None;
};

// The window's dialogs for tests: records every text exactly and gives the answers the test
// queued. Without a queued answer an input or a browse is cancelled and a question answered No.
class ScriptedDialogs : public Dialogs {
 public:
  void Message(const std::string& caption, const std::string& text, Icon icon) override;
  bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool Confirm(const std::string& caption, const std::string& text) override;
  bool BrowseFolder(const std::string& caption, std::string& folder) override;
  // Nothing to close: a scripted dialog is answered the moment it opens.
  void CloseAll() override {}

  // nullopt cancels.
  void AnswerInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
  void AnswerConfirm(bool yes) { confirms_.push_back(yes); }
  void AnswerBrowse(std::optional<std::string> folder) { folders_.push_back(std::move(folder)); }
  // Runs while each dialog is "open", after it was recorded (a cycle during a modal box, say).
  std::function<void(const DialogCall&)> WhileOpen;

  const std::vector<DialogCall>& Calls() const { return calls_; }
  // The texts of the recorded dialogs, in order.
  std::vector<std::string> Texts() const;
  void Clear() { calls_.clear(); }

 private:
  void Record(DialogCall call);

  std::vector<DialogCall> calls_;
  std::deque<std::optional<std::string>> inputs_;
  std::deque<bool> confirms_;
  std::deque<std::optional<std::string>> folders_;
};

}  // namespace corvanta::test
