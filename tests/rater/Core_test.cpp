// The core without a window or a QApplication: the status writer through a recording memo,
// the bid-status stamps at a set clock, and the cycle's memo trim.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "support/FieldNameReports.h"
#include "support/FileSys.h"
#include "support/OpenedTable.h"
#include "support/Util.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {
namespace {

using Lines = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

// A QCoreApplication registers itself as the single instance when it is constructed, so a null
// instance here proves that neither the test program nor the core has made one. A test added to
// this program must not create one either.
TEST(Core, RunsWithoutAQtApplication) {
  TestCore c;
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(c->DataFolder, c.folder.path() + "/Data/");
  EXPECT_EQ(c->RecvFolder, c.folder.path() + "/Recv/");
  for (const char* f : {"Recv", "Rated", "OTOut", "BidResults", "BackUp", "log"})
    EXPECT_TRUE(FileSys::DirectoryExists(c.folder / f)) << f;
}

// A pass through the event loop costs more than a record, so the loops' many offers to handle
// messages reach the window at most every 10 ms, and the first one at once.
TEST(Core, MessagesAreHandledAtMostEveryTenMilliseconds) {
  TestCore c;
  int passes = 0;
  c.pump = [&] { ++passes; };
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 100000; ++i) c->HandleMessages();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(passes, 1);
  // The start is taken before the first call, so the limit is one immediate pass plus one for each
  // full interval that went by. If the loop takes 35 ms at a 10 ms interval, the division gives 3
  // and up to 4 passes are allowed. The limit grows with the measured time, so a slow machine does
  // not fail the test.
  EXPECT_LE(passes, 1 + elapsed / TRaterCore::kMessageInterval) << "passes in " << elapsed.count() << " ns";
  const int before = passes;
  // The 2 ms on top put the next call clearly past the interval, wherever in it the loop's last
  // pass fell.
  std::this_thread::sleep_for(TRaterCore::kMessageInterval + std::chrono::milliseconds(2));
  c->HandleMessages();
  EXPECT_EQ(passes, before + 1) << "a pass once the interval is over";
}

TEST(Core, TheStatusWriterGoesToTheMemoAndTheLog) {
  TestCore c;
  const std::string before = c.DayLog();
  // The flag chooses between a new memo line (false) and adding to the last one after two spaces
  // (true). The separator " - " appears only when both status and bid are given. The call with
  // both empty starts an empty memo line, which the last call then fills to "  Ok - b2".
  c->WriteStatus("b1", "Rating...", false);
  c->WriteStatus("", "Ok", true);
  c->WriteStatus("b2", "", false);
  c->WriteStatus("", "", false);
  c->WriteStatus("b2", "Ok", true);
  EXPECT_EQ(c.memo->Lines(), (Lines{"Rating... - b1  Ok", "b2", "  Ok - b2"}));
  std::string log;
  // In the log an added text gets a stamped line of its own without the two spaces, and the empty
  // call leaves no line. Five calls therefore give three memo lines but four log lines.
  for (const char* line : {"Rating... - b1", "Ok", "b2", "Ok - b2"}) log += std::string("14:02:09.045 21/03/12 - ") + line + "\r\n";
  // Only the end of the day log is compared, as it may hold earlier lines.
  EXPECT_EQ(c.DayLog().substr(c.DayLog().size() - log.size()), log);
  EXPECT_NE(c.DayLog(), before);
}

TEST(Core, StampsFollowTheClockAndReachTheBidsFirstRow) {
  TestCore c;
  c->AppendBidStatus("abc12");
  c.clock->Set(MakeLocalTime(2012, 3, 21, 23, 59, 59));
  c->AppendBidStatus("abc12");
  c.clock->Set(MakeLocalTime(2013, 1, 2, 0, 0, 1));
  // The bid is found in any letter case, and of its two rows only the first changes. The empty
  // value puts the current stamp into the field, while the call after it stores its text as given.
  c->UpdateBidStatus("ABC12", "expand", "");
  c->UpdateBidStatus("abc12", "bid_link", "BID0000000007");
  EXPECT_EQ(c->BidStatusStamp(), "2013-01-02 00:00:01");
  EXPECT_EQ(c.BidStatusRows({"local_bid", "Receive", "expand", "bid_link"}),
            (Rows{{"ABC12", "2012-03-21 14:02:09", "2013-01-02 00:00:01", "BID0000000007"},
                  {"ABC12", "2012-03-21 23:59:59", "", ""}}));
  EXPECT_TRUE(c.dialogs->Calls().empty());
  EXPECT_EQ(c.files->OpenFiles(), 0) << "the table is closed after each call";

  // A bid without a row is reported in a dialog. The check above found no earlier dialogs, so this
  // text must be the only one.
  c->UpdateBidStatus("nobid", "expand", "");
  EXPECT_EQ(c.dialogs->Texts(), (Lines{"ERROR!!!  Cannot update BidStatus.dbf"}));
}

TEST(Core, TheDbaseSessionWorksOnTheFileLayerItWasHanded) {
  TestCore c;
  // Writes are counted from here, so those made while the core was set up cannot satisfy the
  // check.
  const int before = c.files->Writes();
  c->AppendBidStatus("a1");
  EXPECT_GT(c.files->Writes(), before);
  EXPECT_EQ(c.files->OpenFiles(), 0);
  EXPECT_EQ(c.BidStatusRows({"local_bid"}), (Rows{{"A1"}}));
  // The header's date of last update comes from the clock the core was handed.
  const std::string header = ReadFile(c.Data("BidStatus.dbf")).substr(1, 3);
  // Bytes 1 to 3 of a dBASE header hold the year less 1900, the month and the day: 2012-03-21
  // gives 112, 3, 21.
  EXPECT_EQ(header, std::string({char(112), char(3), char(21)}));
}

TEST(Core, TheDbaseSessionReportsToTheMemoAndTheLogNeverToABox) {
  TestCore c;
  c->AppendBidStatus("a1");
  TOpenedTable t(mOpen(c->DbfSession, c.Data("BidStatus.dbf"), ""));
  ASSERT_TRUE(t);
  ASSERT_EQ(d4top(t.get()), kDbOk);
  {
    // Reports are off only until this block ends. The probe must not use up the one report either,
    // or the reads below would leave the memo empty.
    TFieldNameReportsOff quiet(c->DbfSession);
    EXPECT_EQ(d4fieldNumber(t.get(), "iis"), 0);  // a probe says nothing
  }
  // A field the table lacks reads as 0.0, and three reads of it still add a single memo line.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(dfetch(t.get(), "iis"), 0.0);
  const std::string report = "ERROR dBase: Field name not found: \"iis\" in table " + c.Data("BidStatus.dbf");
  EXPECT_EQ(c.memo->Lines(), (Lines{report})) << "once, however often the field is asked for";
  EXPECT_NE(c.DayLog().find(report), std::string::npos);
  EXPECT_TRUE(c.dialogs->Calls().empty());
}

TEST(Core, ACycleWithBidsKeepsTheMemoTo200LinesBeforeItsOwn) {
  TestCore c;
  for (int i = 0; i < 250; ++i) c.memo->Add("line " + std::to_string(i));
  // Three files complete the bid b1, but their content is just the suffix text and no table, so
  // the stages have nothing they can process.
  for (const char* suffix : {"Head.dbf", "Head.fpt", "Tail.dbf"}) WriteFile(c->RecvFolder + "b1" + suffix, suffix);
  c->RunCycle();
  const Lines& lines = c.memo->Lines();
  // 200 kept, then the cycle's three lines, the eight of b1's stages and the export's two.
  ASSERT_EQ(lines.size(), 213u);
  // The lines run from 0 to 249, so keeping the last 200 drops 0 to 49.
  EXPECT_EQ(lines[0], "line 50");
  EXPECT_EQ(Lines(lines.begin() + 200, lines.begin() + 203), (Lines{"----------------------------", "Found 1 Files:", "b1"}));
  EXPECT_EQ(c.BidStatusRows({"local_bid"}), (Rows{{"B1"}}));
}

TEST(Core, TheStandInEngineStartsAsAtStartUp) {
  TestCore c;
  // The condition keeps the failure message from indexing an empty list when the start fails
  // without a dialog.
  ASSERT_TRUE(c.StartEngine()) << (c.dialogs->Texts().empty() ? "" : c.dialogs->Texts()[0]);
  EXPECT_EQ(c->EngineDllPath, c.folder.path() + "/ZOVRator.so");
  char province[8] = {};
  // The call goes through the core's own table of entry points, so it also shows that starting the
  // engine filled this one in. Canadian postal codes beginning with G belong to Quebec.
  c->EngineEntryPoints.GetCdnProv("G1A 0A1", province);
  EXPECT_STREQ(province, "QC");
  EXPECT_TRUE(c.dialogs->Calls().empty());
}

}  // namespace
}  // namespace corvanta::test
