// The status memo widget as a list of lines: progress lines that follow each other within
// 10 ms wait for the window's next handling of its messages, and the list never shows it.
#include "rater/MemoLines.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <memory>

#include "rater/Cp1252.h"
#include "testsupport/QtApp.h"

namespace corvanta::test {
namespace {

std::string Shown(const QPlainTextEdit& edit) { return ToCp1252(edit.toPlainText()); }

TEST(MemoLines, AProgressLineSoonAfterAnotherWaitsForTheWindowsMessages) {
  EnsureQtApp();
  QPlainTextEdit edit;
  TMemoLines memo(&edit);
  memo.Add("Expanding... - b1  Ok");
  memo.Add("Rating... - b1");
  memo.ShowProgress("Rating... - b1 1");
  memo.ShowProgress("Rating... - b1 8");
  memo.ShowProgress("Rating... - b1 15");
  EXPECT_EQ(memo.Count(), 2);
  EXPECT_EQ(memo.Last(), "Rating... - b1 15");
  ProcessEventsFor(1);
  EXPECT_EQ(Shown(edit), "Expanding... - b1  Ok\nRating... - b1 15\n");

  // A line added, or a replacement, after a waiting one: the order stays that of the calls.
  memo.ShowProgress("Rating... - b1 22");
  memo.ShowProgress("Rating... - b1 29");
  memo.Add("ERROR dBase: cannot write x");
  EXPECT_EQ(Shown(edit), "Expanding... - b1  Ok\nRating... - b1 29\nERROR dBase: cannot write x\n");
  memo.ShowProgress("Rating... - b1 36");
  memo.ShowProgress("Rating... - b1 43");
  memo.ReplaceLast(memo.Last() + "  Ok");
  ProcessEventsFor(1);
  EXPECT_EQ(Shown(edit), "Expanding... - b1  Ok\nRating... - b1 29\nRating... - b1 43  Ok\n");
  EXPECT_EQ(memo.Count(), 3);
}

TEST(MemoLines, AWaitingLineOutlivesNeitherTheMemoNorItsWindow) {
  EnsureQtApp();
  auto edit = std::make_unique<QPlainTextEdit>();
  {
    TMemoLines memo(edit.get());
    memo.ShowProgress("a");
    memo.ShowProgress("b");
  }
  ProcessEventsFor(1);  // the memo is gone: its timer with it
  EXPECT_FALSE(Shown(*edit).empty());
  TMemoLines memo(edit.get());
  memo.ShowProgress("c");
  memo.ShowProgress("d");
  edit.reset();
  ProcessEventsFor(1);  // nothing to show it in: no crash
}

}  // namespace
}  // namespace corvanta::test
