// The Close rule and the Setup tab's Apply, Cancel and folder browse.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "rater/Cp1252.h"
#include "rater/DisabledWhileRunning.h"
#include "rater/Rater.h"

namespace corvanta {

void TMainRateForm::CloseRule() {
  // The cycle switches the timer off for its whole run, so a running timer means idle. Open
  // dialogs close either way: none may hold the program once it is to end.
  if (tmrMain->isActive()) {
    FDialogs->CloseAll();
    CloseWindow();
  } else {
    RequestClose();
  }
}

void TMainRateForm::CloseWindow() {
  if (FClosed) return;
  FClosing = true;
  close();
  FClosed = true;
  emit ProgramEnds();
}

void TMainRateForm::pumCloseClick() {
  Guarded([this] { CloseRule(); });
}

void TMainRateForm::mmuCloseClick() {
  Guarded([this] { CloseRule(); });
}

void TMainRateForm::btnRecvDirClick() {
  Guarded([this] {
    // The browser leaves the window usable: one at a time.
    TDisabledWhileRunning disabled(btnRecvDir);
    LMDBrowseDlg1->SelectedFolder = ToCp1252(ebxReceiveDir->text());
    if (LMDBrowseDlg1->Execute()) ebxReceiveDir->setText(FromCp1252(LMDBrowseDlg1->SelectedFolder));
  });
}

void TMainRateForm::btnApplyClick() {
  Guarded([this] {
    SaveSettings(false);
    LoadSettings();
    hide();
  });
}

void TMainRateForm::btnCancelClick() {
  Guarded([this] {
    LoadSettings();
    hide();
  });
}

void TMainRateForm::keyPressEvent(QKeyEvent* event) {
  // Apply is the window's default button: Enter in the Setup tab clicks it.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && PageControl->currentWidget() == TabSheet1 &&
      btnApply->isEnabled()) {
    btnApply->click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace corvanta
