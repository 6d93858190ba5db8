// The cycle timer: the first cycle comes 10 s after start-up, never earlier.
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include "testsupport/QtApp.h"
#include "testsupport/TestWindow.h"

namespace corvanta::test {
namespace {

TEST(CycleTimer, TheFirstCycleComesTenSecondsAfterStartUpAndNotBefore) {
  TestWindow t;
  QElapsedTimer clock;
  clock.start();  // before start-up, which starts the timer as its last step
  TMainRateForm& f = t.Start();
  qint64 fired = -1;
  QObject::connect(f.tmrMain, &QTimer::timeout, [&] {
    if (fired < 0) fired = clock.elapsed();
  });
  while (fired < 0 && clock.elapsed() < 13000) ProcessEventsFor(5);
  ASSERT_GE(fired, 0) << "no cycle within 13 s";
  EXPECT_GE(fired, kCycleInterval);
  EXPECT_LT(fired, kCycleInterval + 1000);
}

}  // namespace
}  // namespace corvanta::test
