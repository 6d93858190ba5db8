// The processing cycle on a real program folder: registration before any stage, the tray
// image, the memo trim, the timer and a pending Close around every cycle, errors at its edge.
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "rater/MemoLines.h"
#include "support/FileSys.h"
#include "testsupport/CycleWindow.h"
#include "testsupport/QtApp.h"
#include "tools/SampleData.h"

namespace corvanta::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;
const std::string kSeparator = "----------------------------";
const std::string kStamp = "2012-03-21 14:02:09";

// What the export writes when the program folder has no database settings.
const std::string kNoDatabase = "ERROR... CANNOT CONNECT TO ORACLE!!!\n(Check the RAZERUZ.ini file?)\n";

// The lines the stages write for a bid whose files are no tables, in a program folder without
// database settings: each stage fails on its own and the next runs all the same; the move
// takes the files to Rated/.
std::string StageFailures(const std::string& bid) {
  return "Not Expanded... - " + bid + "\nNOT Rated! - " + bid + "\nMove to 'Rated'... - " + bid +
         "\nERROR! Moving file(s) - " + bid + "\nNOT 'Ostrel'ed! - " + bid + "\nNOT Post-Processed! - " + bid +
         "\nGrouping... - " + bid + "\nShipment data NOT Grouped! - " + bid + "\n" + kNoDatabase;
}
std::vector<std::string> StageFailureLines(const std::string& bid) {
  return {"Not Expanded... - " + bid, "NOT Rated! - " + bid, "Move to 'Rated'... - " + bid,
          "ERROR! Moving file(s) - " + bid, "NOT 'Ostrel'ed! - " + bid, "NOT Post-Processed! - " + bid,
          "Grouping... - " + bid, "Shipment data NOT Grouped! - " + bid, "ERROR... CANNOT CONNECT TO ORACLE!!!",
          "(Check the RAZERUZ.ini file?)"};
}

qint64 TrayImage(CycleWindow& w) { return w->ticTrayIcon->icon().cacheKey(); }
qint64 Image(CycleWindow& w, int index) { return w->ImageList1->Icon(index).cacheKey(); }

TEST(Cycle, RegistersEveryBidInNameOrderBeforeAnyStage) {
  CycleWindow w;
  w.DropBid("b2");
  w.DropBid("a1");
  w.Cycle();
  EXPECT_EQ(w.Memo(), kSeparator + "\nFound 2 Files:\na1\nb2\n" + StageFailures("a1") + StageFailures("b2"));
  std::vector<std::string> log = {"Found: 2 bids on - " + w.Recv(), kSeparator, "Found 2 Files:", "a1", "b2"};
  for (const char* bid : {"a1", "b2"})
    for (const std::string& line : StageFailureLines(bid)) log.push_back(line);
  EXPECT_EQ(w.LogLines(), log);
  EXPECT_EQ(w.BidStatusRows({"local_bid", "Receive", "expand", "sql"}),
            (Rows{{"A1", kStamp, "", ""}, {"B2", kStamp, "", ""}}));
  EXPECT_EQ(TrayImage(w), Image(w, 0));
  EXPECT_TRUE(w->tmrMain->isActive());
  EXPECT_TRUE(w.t.dialogs->Calls().empty());

  // Files that stay in the receive folder are registered again at every cycle: here leftover
  // index and backup files of c3, which the move does not take.
  for (const char* suffix : {"Head.bak", "Head.cdx", "Tail.cdx"}) WriteFile(w.Recv(std::string("c3") + suffix), "x");
  w.Cycle();
  w.t.clock->Set(MakeLocalTime(2012, 3, 21, 14, 2, 30));
  w.Cycle();
  const std::string c3 = kSeparator + "\nFound 1 Files:\nc3\n" + StageFailures("c3");
  EXPECT_EQ(w.Memo(), kSeparator + "\nFound 2 Files:\na1\nb2\n" + StageFailures("a1") + StageFailures("b2") + c3 + c3);
  EXPECT_EQ(w.BidStatusRows({"local_bid", "Receive"}),
            (Rows{{"A1", kStamp}, {"B2", kStamp}, {"C3", kStamp}, {"C3", "2012-03-21 14:02:30"}}));
}

TEST(Cycle, TakesTheSampleBidInFromTheFtpFolderAndRegistersIt) {
  CycleWindow w;
  std::string error;
  ASSERT_TRUE(sample::MakeSampleBid(w.t.folder / "bid", error)) << error;
  for (const std::string& f : CycleWindow::Files(w.t.folder / "bid/intake"))
    CopyFileTo(w.t.folder / ("bid/intake/" + f), w.Ftp(f));
  w.Cycle();
  const std::vector<std::string> tables = {"pb1001Head.dbf", "pb1001Head.fpt", "pb1001Tail.dbf"};
  // The stages took the bid on to the rated folder.
  EXPECT_TRUE(CycleWindow::Files(w.Recv()).empty());
  EXPECT_EQ(CycleWindow::Files(w.t.folder / "Rated"),
            (std::vector<std::string>{"pb1001Head.dbf", "pb1001Head.fpt", "pb1001Head.txt", "pb1001Tail.dbf"}));
  EXPECT_EQ(CycleWindow::Files(w.Backup()), tables);
  EXPECT_TRUE(CycleWindow::Files(w.Ftp()).empty());
  for (const std::string& f : tables) {
    const bool same = ReadFile(w.Backup(f)) == ReadFile(w.t.folder / ("bid/" + f));
    EXPECT_TRUE(same) << f;
  }
  const std::string memo = w.Memo();
  EXPECT_EQ(memo.substr(0, memo.find("Rating...")),
            kSeparator + "\nFound 1 Files:\npb1001\nExpanding... - pb1001  Ok\n");
  EXPECT_EQ(memo.substr(memo.find("  Ok\nMove")),
            "  Ok\nMove to 'Rated'... - pb1001  Ok\n'Ostrel'ing... - pb1001  Ok\nPost-Processing... - pb1001  Ok\n"
            "Grouping... - pb1001  Ok\n" + kNoDatabase);
  EXPECT_EQ(w.LogLines(), (std::vector<std::string>{
                              "Moved from FTP Server to: " + w.Recv("pb1001Head.dbf"),
                              "Moved from FTP Server to: " + w.Recv("pb1001Head.fpt"),
                              "Moved from FTP Server to: " + w.Recv("pb1001Tail.dbf"),
                              "Found: 1 bids on - " + w.Recv(), kSeparator, "Found 1 Files:", "pb1001",
                              "Expanding... - pb1001", "Ok", "Rating... - pb1001", "Ok",
                              "Move to 'Rated'... - pb1001", "Ok", "'Ostrel'ing... - pb1001", "Ok",
                              "Post-Processing... - pb1001", "Ok", "Grouping... - pb1001", "Ok",
                              "ERROR... CANNOT CONNECT TO ORACLE!!!", "(Check the RAZERUZ.ini file?)"}));
  EXPECT_EQ(w.BidStatusRows({"local_bid", "Receive"}), (Rows{{"PB1001", kStamp}}));
}

TEST(Cycle, ACycleThatFindsNothingWritesNothing) {
  CycleWindow w;
  // An incomplete bid, a text file and an empty trigger folder are nothing to do.
  WriteFile(w.Recv("a1Head.dbf"), "x");
  WriteFile(w.Recv("a1Tail.dbf"), "x");
  WriteFile(w.Recv("a1Head.TXT"), "x");
  std::filesystem::create_directories(w.Recv("ReSQL"));
  w->ticTrayIcon->setIcon(w->ImageList1->Icon(1));
  const std::string log = w.t.DayLog();
  w.Cycle();
  EXPECT_EQ(w.Memo(), "");
  EXPECT_EQ(w.t.DayLog(), log);
  EXPECT_TRUE(w.BidStatusRows({"local_bid"}).empty());
  EXPECT_EQ(TrayImage(w), Image(w, 1)) << "the tray image stays as it was";
  EXPECT_TRUE(w->tmrMain->isActive());
  EXPECT_TRUE(w.t.dialogs->Calls().empty());

  // The third file arrives: the next cycle lists the bid.
  WriteFile(w.Recv("a1Head.fpt"), "x");
  w.Cycle();
  EXPECT_EQ(w.Memo(), kSeparator + "\nFound 1 Files:\na1\n" + StageFailures("a1"));
  EXPECT_EQ(TrayImage(w), Image(w, 0));
}

TEST(Cycle, TimerOffAndTrayBusyForTheWholeCycle) {
  CycleWindow w;
  w.DropBid("a1");
  w.DropBid("b2");
  // Without a bid-status table every registration shows its message; the cycle goes on.
  std::filesystem::remove(w.t.folder.DataFolder() + "/BidStatus.dbf");
  std::vector<std::pair<bool, qint64>> during;
  w.t.dialogs->WhileOpen = [&](const DialogCall&) { during.emplace_back(w->tmrMain->isActive(), TrayImage(w)); };
  w.Cycle();
  EXPECT_EQ(w.t.dialogs->Texts(), (std::vector<std::string>{"ERROR!!!  Cannot append to BidStatus.dbf",
                                                             "ERROR!!!  Cannot append to BidStatus.dbf"}));
  EXPECT_EQ(w.t.dialogs->Calls()[0].caption, "Corvanta ");
  EXPECT_EQ(during, (std::vector<std::pair<bool, qint64>>(2, {false, Image(w, 1)})));
  EXPECT_EQ(w.Memo(), kSeparator + "\nFound 2 Files:\na1\nb2\n" + StageFailures("a1") + StageFailures("b2"));
  EXPECT_TRUE(w->tmrMain->isActive());
  EXPECT_EQ(TrayImage(w), Image(w, 0));
}

TEST(Cycle, AnErrorEndsTheCycleAndIsShownAfterTheTimerAndAPendingClose) {
  struct Case {
    const char* name;
    std::function<void()> raise;  // null: no error
    const char* message;
  };
  const Case cases[] = {
      {"no error", nullptr, nullptr},
      {"std::exception", [] { throw std::runtime_error("Disk full writing BidStatus.dbf"); },
       "Disk full writing BidStatus.dbf"},
      {"anything else", [] { throw 42; }, "Unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CycleWindow w;
    w.DropBid("a1");
    w.DropBid("b2");
    std::filesystem::remove(w.t.folder.DataFolder() + "/BidStatus.dbf");
    // The operator chooses Close while the cycle runs: the cycle's message handling sees it.
    QTimer::singleShot(0, &w.t.form(), [&] { w->pumCloseClick(); });
    bool raised = false;
    w.t.dialogs->WhileOpen = [&](const DialogCall&) {
      EXPECT_TRUE(w->CloseRequested);
      if (c.raise && !raised) {
        raised = true;
        c.raise();
      }
    };
    w.Cycle();
    EXPECT_TRUE(w->tmrMain->isActive());
    EXPECT_TRUE(w->Closed());
    const std::vector<DialogCall>& calls = w.t.dialogs->Calls();
    if (!c.raise) {
      // The cycle ran to its end first: both bids registered; with the Close pending no bid
      // begins its road, which could not reach its end (no cost-model program starts), so
      // both wait in Recv/ for the next start instead of Rated/ for an operator.
      EXPECT_EQ(w.Memo(), kSeparator + "\nFound 2 Files:\na1\nb2\n");
      EXPECT_EQ(CycleWindow::Files(w.Recv()), (std::vector<std::string>{"a1Head.dbf", "a1Head.fpt", "a1Tail.dbf",
                                                                          "b2Head.dbf", "b2Head.fpt", "b2Tail.dbf"}));
      EXPECT_EQ(calls.size(), 2u);
      continue;
    }
    // The error ended the cycle at a1's registration: b2 waits, the tray stays busy.
    EXPECT_EQ(w.Memo(), kSeparator + "\nFound 2 Files:\na1\n");
    EXPECT_EQ(TrayImage(w), Image(w, 1));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].caption, "Corvanta ");
    EXPECT_EQ(calls[1].text, c.message);
    EXPECT_EQ(calls[1].icon, Dialogs::Icon::Error);

    // The window closed for good: a late tick runs no cycle and leaves the timer off.
    w.Cycle();
    EXPECT_FALSE(w->tmrMain->isActive());
    EXPECT_EQ(w.Memo(), kSeparator + "\nFound 2 Files:\na1\n");
  }
}

TEST(Cycle, TrimsTheMemoToTwoHundredLinesBeforeARunWithBids) {
  CycleWindow w;
  TMemoLines memo(w->mmoStatus);
  for (int i = 1; i <= 250; ++i) memo.Add("line " + std::to_string(i));
  w.Cycle();
  EXPECT_EQ(memo.Count(), 250) << "no bids, no trim";
  w.DropBid("a1");
  w.Cycle();
  EXPECT_EQ(memo.Count(), 213) << "200 kept, then the cycle's own three and a1's ten stage lines";
  std::string text = w.Memo();
  EXPECT_EQ(text.substr(0, text.find('\n')), "line 51");
  EXPECT_EQ(memo.Last(), "(Check the RAZERUZ.ini file?)");
}

TEST(Cycle, TheTimerFiresTheCycle) {
  CycleWindow w;
  w.DropBid("a1");
  w->tmrMain->setInterval(1);
  w->tmrMain->start();
  for (int i = 0; i < 500 && w.Memo().empty(); ++i) ProcessEventsFor(10);
  w->tmrMain->stop();
  const std::string first = kSeparator + "\nFound 1 Files:\na1\n";
  EXPECT_EQ(w.Memo().substr(0, first.size()), first);
}

}  // namespace
}  // namespace corvanta::test
