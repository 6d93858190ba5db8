// Without a display (the offscreen platform): no dialog waits for an answer that cannot come,
// and every message box's text is in the day log.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include "rater/QtDialogs.h"
#include "testsupport/CycleWindow.h"
#include "testsupport/QtApp.h"

namespace corvanta::test {
namespace {

// Counts the dialogs that stay open for a second and closes them, so a test that would wait
// for ever fails instead.
class HeldDialogs {
 public:
  HeldDialogs() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
          ++held;
          dialog->reject();
        }
    });
    timer_.start(1000);
  }
  int held = 0;

 private:
  QTimer timer_;
};

TEST(NoDisplay, EachDialogGivesItsDefaultAnswerAtOnce) {
  EnsureQtApp();
  HeldDialogs watch;
  QtDialogs dialogs;
  dialogs.Message("Corvanta ", "ERROR!!!  Cannot update BidStatus.dbf", Dialogs::Icon::None);
  std::string value = "typed";
  EXPECT_FALSE(dialogs.Input("Email Test", "Email to send to:", value));
  EXPECT_EQ(value, "typed");
  EXPECT_FALSE(dialogs.Confirm("Corvanta ", "Convert Bid Files starting with \"b1\" to SQL?"));
  std::string folder = "/tmp";
  EXPECT_FALSE(dialogs.BrowseFolder("Corvanta ", folder));
  EXPECT_EQ(folder, "/tmp");
  EXPECT_EQ(watch.held, 0);
}

TEST(NoDisplay, TheCyclesBoxesGoToTheDayLogAndHoldNothing) {
  CycleWindow w;
  // The window that start-up made with the real dialogs, on a damaged bid-status table.
  w.t.Stop();
  w.t.qtDialogs = true;
  WriteFile(w.t.folder.DataFolder() + "/BidStatus.dbf", "damaged");
  w.t.Start();
  w.DropBid("a1");
  w.DropBid("b2");
  HeldDialogs watch;
  w.Cycle();
  EXPECT_EQ(watch.held, 0);
  const std::vector<std::string> lines = w.LogLines();
  const std::string box = "ERROR!!!  Cannot append to BidStatus.dbf";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), box), 2) << ::testing::PrintToString(lines);
  // In the order they came: each registration's box after its bid's line.
  const auto a1 = std::find(lines.begin(), lines.end(), "a1");
  ASSERT_NE(a1, lines.end());
  EXPECT_EQ(*(a1 + 1), box);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "NOT 'Ostrel'ed! - b2"), lines.end()) << "the cycle went on";
}

}  // namespace
}  // namespace corvanta::test
