/*
 * Decorates another Dialogs object: calls are forwarded to it, and message and question texts are
 * first split into lines for the log callback.
 */
#include "rater/LoggedDialogs.h"

namespace corvanta {

void TLoggedDialogs::Log(const std::string& text) const {
  std::size_t start = 0;
  // "a\r\nb" logs "a" and "b"; an empty text, or the end after a final line break, still logs one
  // empty line.
  for (;;) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    log_(line);
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

void TLoggedDialogs::Message(const std::string& caption, const std::string& text, Icon icon) {
  Log(text);
  shown_->Message(caption, text, icon);
}

bool TLoggedDialogs::Input(const std::string& caption, const std::string& prompt, std::string& value) {
  return shown_->Input(caption, prompt, value);
}

// Only the question is logged, not the answer.
bool TLoggedDialogs::Confirm(const std::string& caption, const std::string& text) {
  Log(text);
  return shown_->Confirm(caption, text);
}

bool TLoggedDialogs::BrowseFolder(const std::string& caption, std::string& folder) {
  return shown_->BrowseFolder(caption, folder);
}

void TLoggedDialogs::CloseAll() { shown_->CloseAll(); }

}  // namespace corvanta
