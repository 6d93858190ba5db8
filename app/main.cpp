// The main block: one instance, one window hidden behind its tray icon, the message loop.
#include <QApplication>
#include <memory>

#include "rater/Rater.h"
#include "rater/SessionEnd.h"

int main(int argc, char** argv) {
  using namespace corvanta;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  // Dialogs closing while the window is hidden must not end the program.
  app.setQuitOnLastWindowClosed(false);

  // A second start shows the running instance's window and ends before any start-up step.
  auto guard = std::make_unique<TOneInstance>(TOneInstance::ProgramName());
  if (!guard->Acquire()) return 0;

  // Signals that arrive during start-up wait in the pipe until the message loop runs, or a
  // message box of start-up handles them.
  TSessionEnd sessionEnd;

  TFormSeams seams;
  seams.ProgramFolder = QCoreApplication::applicationDirPath().toLocal8Bit().toStdString();
  seams.OneInstance = std::move(guard);
  // The end of the session follows the Close rule: now when idle, after the cycle otherwise;
  // a cost-model program still running is ended.
  seams.SessionEnd = &sessionEnd;
  TMainRateForm MainRateForm(std::move(seams));
  if (!MainRateForm.StartedUp()) return 1;

  QObject::connect(&app, &QGuiApplication::commitDataRequest, &MainRateForm, &TMainRateForm::pumCloseClick);
  QObject::connect(&MainRateForm, &TMainRateForm::ProgramEnds, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  return app.exec();
}
