#pragma once
#include <QPointer>
#include <QWidget>
#include <vector>

#include "rater/Dialogs.h"

class QDialog;

namespace corvanta {

// True when the program's dialogs can be seen: not on the offscreen (or minimal) platform
// that the program runs on without a display.
bool HasDisplay();

// The real dialogs: QMessageBox, QInputDialog and QFileDialog over the given window. None is
// modal to anything: the caller waits for the answer while the window and the tray menu stay
// usable. Without a display (shown false) or once CloseAll came, each gives its default answer
// at once and shows nothing.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent = nullptr, bool shown = HasDisplay()) : parent_(parent), shown_(shown) {}

  void Message(const std::string& caption, const std::string& text, Icon icon) override;
  bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool Confirm(const std::string& caption, const std::string& text) override;
  bool BrowseFolder(const std::string& caption, std::string& folder) override;
  void CloseAll() override;

 private:
  bool Waits() const { return shown_ && !closing_; }
  // Shows the dialog without modality and waits until it is answered or CloseAll closes it;
  // true when it was accepted.
  bool Answer(QDialog& dialog);

  QPointer<QWidget> parent_;
  bool shown_;
  bool closing_ = false;
  std::vector<QPointer<QDialog>> open_;
};

}  // namespace corvanta
