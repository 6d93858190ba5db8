#pragma once
#include <functional>
#include <memory>
#include <string>

#include "rater/Dialogs.h"

namespace corvanta {

// The dialogs as the core uses them: the text of every message box and question also goes to
// the day log, line by line, before it is shown, so it is there whether or not anybody can
// see the box or ever answers it.
class TLoggedDialogs : public Dialogs {
 public:
  // log takes one line; the dialogs themselves are shown by `shown`.
  TLoggedDialogs(std::shared_ptr<Dialogs> shown, std::function<void(const std::string&)> log)
      : shown_(std::move(shown)), log_(std::move(log)) {}

  void Message(const std::string& caption, const std::string& text, Icon icon) override;
  bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool Confirm(const std::string& caption, const std::string& text) override;
  bool BrowseFolder(const std::string& caption, std::string& folder) override;
  void CloseAll() override;

 private:
  void Log(const std::string& text) const;

  std::shared_ptr<Dialogs> shown_;
  std::function<void(const std::string&)> log_;
};

}  // namespace corvanta
