// The program's message boxes: the caller waits for the answer while the rest of the window,
// the tray menu included, stays usable; a Close chosen meanwhile waits for the cycle's end.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/QtApp.h"
#include "testsupport/TestWindow.h"
#include "tools/SampleData.h"

namespace corvanta::test {
namespace {

QMessageBox* OpenBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

TEST(MessageBoxes, WhileABoxHoldsTheCycleTheWindowWorksAndCloseWaitsForTheCycle) {
  TestWindow t;
  t.qtDialogs = true;
  std::string error;
  ASSERT_TRUE(sample::MakeDataFolder(t.folder.DataFolder(), error)) << error;
  // Without its bid-status table the registration of a bid gives "Cannot append".
  for (const char* ext : {".dbf", ".cdx"}) std::filesystem::remove(t.folder.DataFolder() + "/BidStatus" + ext);
  for (const char* suffix : {"Head.dbf", "Head.fpt", "Tail.dbf"}) WriteFile(t.folder / ("Recv/b1" + std::string(suffix)), "x");
  TMainRateForm& f = t.Start();
  f.pumRestoreClick();
  ProcessEventsFor(50);

  std::vector<std::string> texts;
  bool checked = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QMessageBox* box = OpenBox();
    if (!box) return;
    texts.push_back(box->text().toStdString());
    if (!checked) {
      checked = true;
      EXPECT_EQ(box->windowTitle().toStdString(), "Corvanta ");
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing blocks the window";
      // A click on the Debug tab through the window system, as the operator's mouse gives it.
      const QRect tab = f.PageControl->tabBar()->tabRect(1);
      const QPoint at = f.PageControl->tabBar()->mapTo(&f, tab.center());
      QTest::mouseClick(f.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
      EXPECT_EQ(f.PageControl->currentIndex(), 1) << "the window takes the click";
      f.pumClose->trigger();
      EXPECT_TRUE(f.CloseRequested);
      EXPECT_FALSE(f.Closed()) << "the cycle still waits for the box";
    }
    box->button(QMessageBox::Ok)->click();
  });
  answer.start(20);
  int ends = 0;
  QObject::connect(&f, &TMainRateForm::ProgramEnds, [&] { ++ends; });
  f.tmrMainTimer();
  EXPECT_TRUE(checked);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "ERROR!!!  Cannot append to BidStatus.dbf");
  EXPECT_TRUE(f.Closed()) << "the Close is carried out at the cycle's end";
  EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace corvanta::test
