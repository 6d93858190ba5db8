#include "testsupport/QtApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace corvanta::test {

void EnsureQtApp() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "corvanta-test";
  static char* argv[] = {name, nullptr};
  // Never deleted: Qt objects of a test may outlive any scope we could give it.
  auto* app = new QApplication(argc, argv);
  app->setQuitOnLastWindowClosed(false);
}

void ProcessEventsFor(int ms) {
  QElapsedTimer t;
  t.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  } while (t.elapsed() < ms);
}

}  // namespace corvanta::test
