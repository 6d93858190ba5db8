#pragma once
#include <QPointer>
#include <QWidget>

#include "rater/Dialogs.h"

namespace corvanta {

// The real dialogs: QMessageBox, QInputDialog and QFileDialog over the given window. Message
// boxes leave the rest of the program usable while they wait; the others are modal.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

  void Message(const std::string& caption, const std::string& text, Icon icon) override;
  bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool Confirm(const std::string& caption, const std::string& text) override;
  bool BrowseFolder(const std::string& caption, std::string& folder) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace corvanta
