#pragma once
#include <string>

namespace corvanta {

// The caption of the program's own message boxes and dialogs (with its trailing blank).
inline constexpr const char* kApplicationTitle = "Corvanta ";

// The window's modal dialogs: the Qt implementation shows real ones, tests script the answers.
// Every text is single-byte Windows-1252, as the program keeps it.
class Dialogs {
 public:
  enum class Icon { None, Information, Warning, Error, Question };
  virtual ~Dialogs() = default;

  // A message box with one OK button; returns when it is closed.
  virtual void Message(const std::string& caption, const std::string& text, Icon icon) = 0;
  // An input box with OK and Cancel, starting with value; true and the typed text in value on
  // OK, false and value unchanged on Cancel.
  virtual bool Input(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool Confirm(const std::string& caption, const std::string& text) = 0;
  // A folder browser opening at folder; true and the chosen folder's full path in folder when
  // the operator confirms one, false and folder unchanged when cancelled.
  virtual bool BrowseFolder(const std::string& caption, std::string& folder) = 0;
  // The program is ending: every open dialog closes with its default answer (OK, Cancel, No),
  // and every later one gives that answer at once.
  virtual void CloseAll() = 0;
};

}  // namespace corvanta
