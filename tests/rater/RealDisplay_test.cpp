// The window under a real X display with a window manager (Xvfb and openbox, started by the
// test), where the offscreen platform cannot show what the operator sees.
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

#include "testsupport/QtApp.h"
#include "testsupport/TestWindow.h"
#include "testsupport/XDisplay.h"

namespace corvanta::test {
namespace {

[[maybe_unused]] const bool kDisplay = UseProcessDisplay();
const XDisplay* display() { return ProcessDisplay(); }

bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    ProcessEventsFor(20);
  }
  return done();
}

TEST(RealDisplay, MinimiseHidesTheWindowToTheTrayWithoutAFrameLeftBehind) {
  REQUIRE_DISPLAY();
  TestWindow t;
  TMainRateForm& f = t.Start();
  f.pumRestoreClick();
  const unsigned long window = f.winId();
  const auto mapState = [&] { return display()->WindowInfo(window, "Map State"); };
  // Shown and taken in hand by the window manager.
  const auto managed = [&] { return mapState() == "IsViewable" && display()->ManagedState(window) == "Normal"; };
  ASSERT_TRUE(WaitFor(managed, 5000)) << mapState();
  // Through the window manager, as the minimise box does it. A window it has only just taken
  // in hand it may not minimise yet: asked again until it has.
  const auto minimise = [&] {
    for (int i = 0; i < 20 && display()->ManagedState(window) == "Normal"; ++i) {
      ASSERT_TRUE(display()->Minimise(window));
      ProcessEventsFor(250);
    }
  };

  minimise();
  EXPECT_TRUE(WaitFor([&] { return !f.isVisible(); }, 5000));
  ProcessEventsFor(500);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(mapState(), "IsUnMapped") << "nothing of the window stays on the screen";

  // Restore brings it back in its normal state, and it can be minimised again.
  f.pumRestoreClick();
  ASSERT_TRUE(WaitFor(managed, 5000)) << mapState();
  EXPECT_FALSE(f.isMinimized());
  EXPECT_TRUE(f.isVisible());
  minimise();
  EXPECT_TRUE(WaitFor([&] { return !f.isVisible() && mapState() == "IsUnMapped"; }, 5000)) << mapState();
  EXPECT_FALSE(f.Closed());
}

}  // namespace
}  // namespace corvanta::test
