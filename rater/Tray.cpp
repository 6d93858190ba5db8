// The tray icon and the window's hidden life behind it: the close box and minimising hide
// the window, Restore and a double click on the icon bring it back.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "rater/Rater.h"

namespace corvanta {

void TMainRateForm::BuildTray() {
  pumTrayMenu = new QMenu(this);
  pumTrayMenu->setObjectName(QStringLiteral("pumTrayMenu"));
  pumClose = pumTrayMenu->addAction(QStringLiteral("&Close"));
  pumClose->setObjectName(QStringLiteral("pumClose"));
  pumRestore = pumTrayMenu->addAction(QStringLiteral("&Restore"));
  pumRestore->setObjectName(QStringLiteral("pumRestore"));
  connect(pumClose, &QAction::triggered, this, &TMainRateForm::pumCloseClick);
  connect(pumRestore, &QAction::triggered, this, &TMainRateForm::pumRestoreClick);

  ticTrayIcon = new QSystemTrayIcon(ImageList1->Icon(TImageList::kIdle), this);
  ticTrayIcon->setObjectName(QStringLiteral("ticTrayIcon"));
  ticTrayIcon->setToolTip(QStringLiteral("Corvanta"));
  ticTrayIcon->setContextMenu(pumTrayMenu);
  connect(ticTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick) ticTrayIconDblClick();
  });
  setWindowIcon(ImageList1->Icon(TImageList::kIdle));
  // Without a notification area the program still runs hidden; a second start shows it.
  ticTrayIcon->show();
}

void TMainRateForm::ShowAndFocus() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void TMainRateForm::ticTrayIconDblClick() {
  Guarded([this] { ShowAndFocus(); });
}

void TMainRateForm::pumRestoreClick() {
  Guarded([this] { ShowAndFocus(); });
}

void TMainRateForm::closeEvent(QCloseEvent* event) {
  if (FClosing) {
    event->accept();
    return;
  }
  event->ignore();
  hide();
}

void TMainRateForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized()) {
    // Hidden once the state change is through, and left minimised: changing the state of a
    // window the window manager still has mapped would bring its frame back, black and dead.
    // Showing the window clears the state first (ShowAndFocus).
    QTimer::singleShot(0, this, [this] {
      if (isMinimized() && isVisible()) hide();
    });
  }
}

void TMainRateForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FPlaced) return;
  FPlaced = true;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

}  // namespace corvanta
