/*
 * Answers dialogs from queues the test fills. Each dialog is recorded first; an input, question or
 * browse then takes the front answer of the queue for its kind.
 */
#include "testsupport/ScriptedDialogs.h"

namespace corvanta::test {

void ScriptedDialogs::Record(DialogCall call) {
  calls_.push_back(call);
  // The hook gets the local copy: a dialog opened from within it grows calls_ and may move the
  // stored elements.
  if (WhileOpen) WhileOpen(call);
}

void ScriptedDialogs::Message(const std::string& caption, const std::string& text, Icon icon) {
  Record({DialogCall::Kind::Message, caption, text, icon});
}

bool ScriptedDialogs::Input(const std::string& caption, const std::string& prompt, std::string& value) {
  Record({DialogCall::Kind::Input, caption, prompt, Icon::None});
  // Looked at only after Record, so an answer queued from WhileOpen still serves this dialog.
  if (inputs_.empty()) return false;
  auto answer = std::move(inputs_.front());
  inputs_.pop_front();
  if (!answer) return false;
  value = *answer;
  return true;
}

bool ScriptedDialogs::Confirm(const std::string& caption, const std::string& text) {
  Record({DialogCall::Kind::Confirm, caption, text, Icon::Question});
  if (confirms_.empty()) return false;
  const bool yes = confirms_.front();
  confirms_.pop_front();
  return yes;
}

bool ScriptedDialogs::BrowseFolder(const std::string& caption, std::string& folder) {
  Record({DialogCall::Kind::Browse, caption, folder, Icon::None});
  if (folders_.empty()) return false;
  auto answer = std::move(folders_.front());
  folders_.pop_front();
  // A queued nullopt is used up as well, and folder keeps its starting value.
  if (!answer) return false;
  folder = *answer;
  return true;
}

std::vector<std::string> ScriptedDialogs::Texts() const {
  std::vector<std::string> texts;
  for (const auto& c : calls_) texts.push_back(c.text);
  return texts;
}

}  // namespace corvanta::test
