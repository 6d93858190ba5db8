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
// What the export of each bid writes when the program folder has no database settings.
const std::string kNoDatabase = "ERROR... CANNOT CONNECT TO ORACLE!!!\n(Check the RAZERUZ.ini file?)\n";
const std::vector<std::string> kNoDatabaseLog = {"ERROR... CANNOT CONNECT TO ORACLE!!!", "(Check the RAZERUZ.ini file?)"};

qint64 TrayImage(CycleWindow& w) { return w->ticTrayIcon->icon().cacheKey(); }
qint64 Image(CycleWindow& w, int index) { return w->ImageList1->Icon(index).cacheKey(); }

TEST(Cycle, RegistersEveryBidInNameOrderBeforeAnyStage) {
  CycleWindow w;
  w.DropBid("b2");
  w.DropBid("a1");
  w.Cycle();
  EXPECT_EQ(w.Memo(), kSeparator + "\nFound 2 Files:\na1\nb2\n" + kNoDatabase + kNoDatabase);
  std::vector<std::string> log = {"Found: 2 bids on - " + w.Recv(), kSeparator, "Found 2 Files:", "a1", "b2"};
  for (int bid = 0; bid < 2; ++bid) log.insert(log.end(), kNoDatabaseLog.begin(), kNoDatabaseLog.end());
  EXPECT_EQ(w.LogLines(), log);
  EXPECT_EQ(w.BidStatusRows({"local_bid", "Receive", "expand", "sql"}),
            (Rows{{"A1", kStamp, "", ""}, {"B2", kStamp, "", ""}}));
  EXPECT_EQ(TrayImage(w), Image(w, 0));
  EXPECT_TRUE(w->tmrMain->isActive());
  EXPECT_TRUE(w.t.dialogs->Calls().empty());

  // Files that stay in the receive folder are registered again at every cycle.
  w.t.clock->Set(MakeLocalTime(2012, 3, 21, 14, 2, 30));
  w.Cycle();
  EXPECT_EQ(w.Memo(), kSeparator + "\nFound 2 Files:\na1\nb2\n" + kNoDatabase + kNoDatabase + kSeparator +
                          "\nFound 2 Files:\na1\nb2\n" + kNoDatabase + kNoDatabase);
  EXPECT_EQ(w.BidStatusRows({"local_bid", "Receive"}),
            (Rows{{"A1", kStamp}, {"B2", kStamp}, {"A1", "2012-03-21 14:02:30"}, {"B2", "2012-03-21 14:02:30"}}));
}

TEST(Cycle, TakesTheSampleBidInFromTheFtpFolderAndRegistersIt) {
  CycleWindow w;
  std::string error;
  ASSERT_TRUE(sample::MakeSampleBid(w.t.folder / "bid", error)) << error;
  for (const std::string& f : CycleWindow::Files(w.t.folder / "bid/intake"))
    CopyFileTo(w.t.folder / ("bid/intake/" + f), w.Ftp(f));
  w.Cycle();
  const std::vector<std::string> tables = {"pb1001Head.dbf", "pb1001Head.fpt", "pb1001Tail.dbf"};
  EXPECT_EQ(CycleWindow::Files(w.Recv()), tables);
  EXPECT_EQ(CycleWindow::Files(w.Backup()), tables);
  EXPECT_TRUE(CycleWindow::Files(w.Ftp()).empty());
  for (const std::string& f : tables) EXPECT_EQ(ReadFile(w.Recv(f)), ReadFile(w.t.folder / ("bid/" + f))) << f;
  EXPECT_EQ(w.Memo(), kSeparator + "\nFound 1 Files:\npb1001\n" + kNoDatabase);
  EXPECT_EQ(w.LogLines(), (std::vector<std::string>{
                              "Moved from FTP Server to: " + w.Recv("pb1001Head.dbf"),
                              "Moved from FTP Server to: " + w.Recv("pb1001Head.fpt"),
                              "Moved from FTP Server to: " + w.Recv("pb1001Tail.dbf"),
                              "Found: 1 bids on - " + w.Recv(), kSeparator, "Found 1 Files:", "pb1001",
                              kNoDatabaseLog[0], kNoDatabaseLog[1]}));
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
  EXPECT_EQ(w.Memo(), kSeparator + "\nFound 1 Files:\na1\n" + kNoDatabase);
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
  EXPECT_EQ(w.Memo(), kSeparator + "\nFound 2 Files:\na1\nb2\n" + kNoDatabase + kNoDatabase);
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
      // The cycle ran to its end first: both bids registered.
      EXPECT_EQ(w.Memo(), kSeparator + "\nFound 2 Files:\na1\nb2\n" + kNoDatabase + kNoDatabase);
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
  EXPECT_EQ(memo.Count(), 203 + 2);
  std::string text = w.Memo();
  EXPECT_EQ(text.substr(0, text.find('\n')), "line 51");
  EXPECT_EQ(memo.Last(), "(Check the RAZERUZ.ini file?)");
  EXPECT_EQ(text.substr(text.rfind("\na1\n")), "\na1\n" + kNoDatabase);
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
