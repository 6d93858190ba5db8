// The program's dialogs on a real display: the caller waits for the answer while the rest of
// the window, the tray menu included, stays usable; a Close closes every open dialog and is
// carried out, at once when idle, at the cycle's end otherwise.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "testsupport/QtApp.h"
#include "testsupport/TestWindow.h"
#include "testsupport/XDisplay.h"
#include "tools/SampleData.h"

namespace corvanta::test {
namespace {

[[maybe_unused]] const bool kDisplay = UseProcessDisplay();

QDialog* OpenDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

// A click on the Debug tab through the window system, as the operator's mouse gives it: a
// window that a modal dialog blocks never sees it.
bool WindowTakesAClick(TMainRateForm& f) {
  f.PageControl->setCurrentIndex(0);
  const QRect tab = f.PageControl->tabBar()->tabRect(1);
  const QPoint at = f.PageControl->tabBar()->mapTo(&f, tab.center());
  QTest::mouseClick(f.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  return f.PageControl->currentIndex() == 1;
}

// A program folder with the sample data, its bid-status table missing, and bids in Recv/.
void PrepareBids(TestWindow& t, std::initializer_list<const char*> bids) {
  std::string error;
  ASSERT_TRUE(sample::MakeDataFolder(t.folder.DataFolder(), error)) << error;
  // Without its bid-status table the registration of each bid gives "Cannot append".
  for (const char* ext : {".dbf", ".cdx"}) std::filesystem::remove(t.folder.DataFolder() + "/BidStatus" + ext);
  for (const char* bid : bids)
    for (const char* suffix : {"Head.dbf", "Head.fpt", "Tail.dbf"})
      WriteFile(t.folder / ("Recv/" + std::string(bid) + suffix), "x");
}

TEST(MessageBoxes, ABoxHoldsTheCycleWithTheWindowUsableUntilACloseClosesItAndIsCarriedOut) {
  REQUIRE_DISPLAY();
  TestWindow t;
  t.qtDialogs = true;
  PrepareBids(t, {"b1", "b2"});
  TMainRateForm& f = t.Start();
  f.pumRestoreClick();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.windowHandle()));

  std::vector<std::string> texts;
  bool checked = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QDialog* dialog = OpenDialog();
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box) return;
    texts.push_back(box->text().toStdString());
    if (checked) {
      box->button(QMessageBox::Ok)->click();
      return;
    }
    checked = true;
    EXPECT_EQ(box->windowTitle().toStdString(), "Corvanta ");
    EXPECT_NE(t.DayLog().find(" - ERROR!!!  Cannot append to BidStatus.dbf\r\n"), std::string::npos)
        << "the box's text is in the day log while it waits";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing blocks the window";
    EXPECT_TRUE(WindowTakesAClick(f));
    f.pumClose->trigger();
    EXPECT_TRUE(f.CloseRequested);
    EXPECT_FALSE(box->isVisible()) << "the Close closes the box";
    EXPECT_FALSE(f.Closed()) << "the cycle carries the Close out at its end";
  });
  answer.start(20);
  int ends = 0;
  QObject::connect(&f, &TMainRateForm::ProgramEnds, [&] { ++ends; });
  f.tmrMainTimer();
  EXPECT_TRUE(checked);
  // b2's registration gave its box too, but once the Close came no box waits any more.
  EXPECT_EQ(texts, std::vector<std::string>{"ERROR!!!  Cannot append to BidStatus.dbf"});
  EXPECT_TRUE(f.Closed());
  EXPECT_EQ(ends, 1);
  const std::string log = t.DayLog();
  const auto b2 = log.find(" - b2\r\n");
  ASSERT_NE(b2, std::string::npos) << log;
  EXPECT_NE(log.find(" - ERROR!!!  Cannot append to BidStatus.dbf\r\n", b2), std::string::npos) << log;
}

TEST(MessageBoxes, TheInputDialogTheQuestionAndTheBrowserLeaveTheWindowUsableAndACloseClosesThem) {
  REQUIRE_DISPLAY();
  struct Case {
    const char* name;
    std::function<void(TMainRateForm&)> open;   // runs the handler that asks
    std::function<void(TMainRateForm&)> check;  // after it ended with the Close
  };
  const Case cases[] = {
      {"the mail test's address", [](TMainRateForm& f) { f.btnEmailTest->click(); },
       [](TMainRateForm& f) { EXPECT_TRUE(f.btnEmailTest->isEnabled()); }},
      {"the folder browser", [](TMainRateForm& f) {
         f.ebxReceiveDir->setText("/tmp");
         f.btnRecvDir->click();
       },
       [](TMainRateForm& f) {
         EXPECT_EQ(f.ebxReceiveDir->text(), "/tmp") << "cancelled";
         EXPECT_TRUE(f.btnRecvDir->isEnabled());
       }},
      {"the convert question", [](TMainRateForm& f) {
         f.ebxTestFile->setText("b1");
         f.Button1Click();
       },
       [](TMainRateForm&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow t;
    t.qtDialogs = true;
    TMainRateForm& f = t.Start();
    f.pumRestoreClick();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.windowHandle()));
    int ends = 0;
    QObject::connect(&f, &TMainRateForm::ProgramEnds, [&] { ++ends; });
    bool seen = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      QDialog* dialog = OpenDialog();
      if (!dialog) return;
      if (seen) {
        ADD_FAILURE() << "the Close left the dialog open";
        dialog->reject();
        return;
      }
      seen = true;
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing blocks the window or the tray menu";
      EXPECT_TRUE(WindowTakesAClick(f));
      f.pumClose->trigger();
      EXPECT_FALSE(dialog->isVisible()) << "the Close closes it";
    });
    look.start(20);
    c.open(f);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(f.Closed()) << "idle: the Close is carried out at once";
    EXPECT_EQ(ends, 1);
    c.check(f);
    look.stop();
    t.Stop();
    const std::string log = t.DayLog();
    EXPECT_NE(log.find(" - End Log\r\n"), std::string::npos);
    // The question is a message box: its text is in the day log.
    if (std::string(c.name) == "the convert question") {
      EXPECT_NE(log.find("Convert Bid Files starting with \"b1\" to SQL?"), std::string::npos) << log;
    }
  }
}

TEST(MessageBoxes, ASignalClosesStartUpsErrorBoxAndTheProgramEnds) {
  REQUIRE_DISPLAY();
  TestWindow t;
  t.qtDialogs = true;
  TSessionEnd end;
  t.sessionEnd = &end;
  std::filesystem::remove(t.folder / "ZOVRator.so");
  std::vector<std::string> texts;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(OpenDialog());
    if (!box) return;
    texts.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
    if (texts.size() == 1) {
      ASSERT_EQ(std::raise(SIGTERM), 0);
      return;
    }
    ADD_FAILURE() << "the signal left the box open";
    box->button(QMessageBox::Ok)->click();
  });
  look.start(100);
  TMainRateForm& f = t.Start();
  EXPECT_FALSE(f.StartedUp());
  EXPECT_EQ(texts, std::vector<std::string>{"ERROR: Cannot find " + (t.folder / "ZOVRator.so") + " in Rating Engine DLL"});
  EXPECT_EQ(t.DayLog(), "") << "no log before start-up made it";
}

}  // namespace
}  // namespace corvanta::test
