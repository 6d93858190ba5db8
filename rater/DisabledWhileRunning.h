#pragma once
#include <QPointer>
#include <QPushButton>

namespace corvanta {

// Disables the button while a handler it started runs (its dialogs leave the window usable),
// and enables it again however the handler ends.
class TDisabledWhileRunning {
 public:
  explicit TDisabledWhileRunning(QPushButton* button) : button_(button) { button_->setEnabled(false); }
  ~TDisabledWhileRunning() {
    if (button_) button_->setEnabled(true);
  }
  TDisabledWhileRunning(const TDisabledWhileRunning&) = delete;
  TDisabledWhileRunning& operator=(const TDisabledWhileRunning&) = delete;

 private:
  QPointer<QPushButton> button_;
};

}  // namespace corvanta
