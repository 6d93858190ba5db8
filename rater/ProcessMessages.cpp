#include "rater/ProcessMessages.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace corvanta {

void ProcessMessages() { QCoreApplication::processEvents(); }

TMessageWait WindowMessageWait() {
  // The dispatcher of this (the interface) thread, taken here: the worker that wakes it has
  // none of its own.
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return {};
  return {[] { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); },
          [dispatcher] { dispatcher->wakeUp(); }};
}

}  // namespace corvanta
