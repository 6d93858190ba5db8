// The cycle timer's tick: the timer is off for the whole of a cycle and on again at its end,
// where a pending Close is carried out and an error that ended the cycle is shown.
#include <QSystemTrayIcon>
#include <QTimer>

#include "rater/HandlerGuard.h"
#include "rater/Rater.h"

namespace corvanta {

void TMainRateForm::tmrMainTimer() {
  tmrMain->stop();
  // The program is ending: no cycle starts after the window closed for good.
  if (FClosed) return;
  const std::optional<std::string> error = ErrorOf([this] { RunCycle(); });
  // In every case; the next cycle begins one interval after the end of this one.
  tmrMain->start();
  if (CloseRequested) CloseWindow();
  // Shown with the timer running again, so later cycles go on while the box is open.
  if (error) ShowError(*error);
}

void TMainRateForm::ShowBusy(bool busy) {
  ticTrayIcon->setIcon(ImageList1->Icon(busy ? TImageList::kBusy : TImageList::kIdle));
}

}  // namespace corvanta
