// The Close rule, and the window's hidden life behind the tray icon.
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QSystemTrayIcon>
#include <QTimer>
#include <gtest/gtest.h>

#include "testsupport/QtApp.h"
#include "testsupport/TestWindow.h"

using corvanta::TMainRateForm;
using corvanta::test::ProcessEventsFor;
using corvanta::test::TestWindow;

TEST(CloseRule, IdleCloseFromEitherMenuEndsTheProgramAtOnce) {
  const std::pair<const char*, void (TMainRateForm::*)()> menus[] = {
      {"tray menu", &TMainRateForm::pumCloseClick}, {"File menu", &TMainRateForm::mmuCloseClick}};
  for (const auto& [menu, handler] : menus) {
    SCOPED_TRACE(menu);
    TestWindow t;
    TMainRateForm& f = t.Start();
    f.pumRestoreClick();
    int ends = 0;
    QObject::connect(&f, &TMainRateForm::ProgramEnds, [&] { ++ends; });
    (f.*handler)();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(f.Closed());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.CloseRequested);
    // The program's end destroys the window: shut-down writes "End Log".
    t.Stop();
    EXPECT_NE(t.DayLog().find(" - End Log\r\n"), std::string::npos);
  }
}

TEST(CloseRule, TheMenuItemsAreWiredToIt) {
  TestWindow t;
  TMainRateForm& f = t.Start();
  int ends = 0;
  QObject::connect(&f, &TMainRateForm::ProgramEnds, [&] { ++ends; });
  f.mmuClose->trigger();
  EXPECT_EQ(ends, 1);
  TestWindow t2;
  TMainRateForm& f2 = t2.Start();
  int ends2 = 0;
  QObject::connect(&f2, &TMainRateForm::ProgramEnds, [&] { ++ends2; });
  f2.pumClose->trigger();
  EXPECT_EQ(ends2, 1);
}

TEST(CloseRule, CloseDuringACycleOnlyAsksTheCycleToClose) {
  TestWindow t;
  TMainRateForm& f = t.Start();
  int ends = 0;
  QObject::connect(&f, &TMainRateForm::ProgramEnds, [&] { ++ends; });
  // A cycle switches the timer off for its whole run.
  f.tmrMain->stop();
  f.mmuCloseClick();
  f.pumCloseClick();
  EXPECT_TRUE(f.CloseRequested);
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(f.Closed());
  t.Stop();
  EXPECT_NE(t.DayLog().find(" - End Log\r\n"), std::string::npos);
}

TEST(WindowHiding, CloseBoxAndMinimiseHideTheWindowAndTheProgramRuns) {
  TestWindow t;
  TMainRateForm& f = t.Start();
  int ends = 0;
  QObject::connect(&f, &TMainRateForm::ProgramEnds, [&] { ++ends; });

  f.pumRestoreClick();
  ASSERT_TRUE(f.isVisible());
  EXPECT_FALSE(f.close()) << "the close box only hides";
  EXPECT_FALSE(f.isVisible());

  f.ticTrayIconDblClick();
  ASSERT_TRUE(f.isVisible());
  f.setWindowState(Qt::WindowMinimized);
  ProcessEventsFor(50);
  EXPECT_FALSE(f.isVisible());

  // Shown again, it comes back in its normal state.
  f.pumRestoreClick();
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.isMinimized());
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(f.Closed());
  EXPECT_TRUE(f.tmrMain->isActive());
}

namespace {

bool BecomesActive(const QWidget& w) {
  for (int i = 0; i < 50 && !w.isActiveWindow(); ++i) ProcessEventsFor(10);
  return w.isActiveWindow();
}

}  // namespace

TEST(WindowHiding, RestoreAndDoubleClickShowAndFocusAlsoWhenShown) {
  TestWindow t;
  TMainRateForm& f = t.Start();
  for (int i = 0; i < 2; ++i) {
    f.pumRestoreClick();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(BecomesActive(f));
  }
  f.hide();
  emit f.ticTrayIcon->activated(QSystemTrayIcon::DoubleClick);
  // The offscreen platform activates a window only at its first showing, so only the
  // showing is checked here; under X the double click gives it the focus too.
  EXPECT_TRUE(f.isVisible());
  // A single click does not open the window.
  f.hide();
  emit f.ticTrayIcon->activated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(f.isVisible());
}

TEST(WindowHiding, ShownTheFirstTimeCentredOnTheScreen) {
  TestWindow t;
  TMainRateForm& f = t.Start();
  f.pumRestoreClick();
  ProcessEventsFor(20);
  const QPoint screen = QApplication::primaryScreen()->availableGeometry().center();
  const QPoint window = f.frameGeometry().center();
  EXPECT_LE((screen - window).manhattanLength(), 2);
  // The window keeps its state while hidden: tab, edits.
  f.PageControl->setCurrentIndex(2);
  f.ebxPostalFrom->setText("M5V 3L9");
  f.hide();
  f.pumRestoreClick();
  EXPECT_EQ(f.PageControl->currentIndex(), 2);
  EXPECT_EQ(f.ebxPostalFrom->text(), "M5V 3L9");
}
