// The move to the rated folder: the three tables, the sales-strategy text beside them, the
// "Ok" before the stamp, and a header that does not open from the rated folder.
#include <gtest/gtest.h>

#include "rater/BidStatusTable.h"
#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "testsupport/StageBid.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {
namespace {

using namespace bidtables;
using Lines = std::vector<std::string>;

// Runs MoveToRated on a small bid, m1, and checks the files left in both folders, the memo lines,
// the dialogs and the move stamp. WriteBid puts a Head and a one-row Tail into the receive folder,
// and Rated names a file of the bid in the target folder. The stamp needs a BidStatus row, so
// tests that look at it call AppendBidStatus before the move.
const std::string kBid = "m1";

void WriteBid(TestCore& c, const std::string& strategy, double weight = 1.0) {
  HeadSpec head;
  head.strategy = strategy;
  WriteTables(c->RecvFolder, {HeadTable(kBid, {}, head), TailTable(kBid, {{'D', 1, false, 67, 1, weight, "Pkg"}})});
}

std::string Rated(TestCore& c, const char* suffix) { return BidFile(c->RatedFolder, kBid, suffix); }

TEST(MoveToRated, MovesTheTablesAndWritesTheStrategyBesideThem) {
  TestCore c;
  WriteBid(c, "First line\r\nSecond line");
  // Read before the move, which empties the receive folder.
  const std::string tail = ReadFile(BidFile(c->RecvFolder, kBid, kTailDbf));
  c->AppendBidStatus(kBid);
  c->MoveToRated(kBid);
  EXPECT_TRUE(FileSys::ListFiles(c->RecvFolder).empty());
  EXPECT_EQ(FileSys::ListFiles(c->RatedFolder), (Lines{"m1Head.dbf", "m1Head.fpt", "m1Head.txt", "m1Tail.dbf"}));
  EXPECT_TRUE(ReadFile(Rated(c, kTailDbf)) == tail);
  EXPECT_EQ(ReadFile(Rated(c, kHeadTxt)), "First line\r\nSecond line\r\n");
  EXPECT_EQ(c.memo->Lines(), (Lines{"Move to 'Rated'... - m1  Ok"}));
  EXPECT_EQ(c.BidStatusRows({bidstatus::kMove}), (std::vector<Lines>{{"2012-03-21 14:02:09"}}));
  EXPECT_TRUE(c.dialogs->Calls().empty());
}

TEST(MoveToRated, TheStrategyTextLosesItsTrailingBlanksOnly) {
  struct Case {
    const char* strategy;
    const char* text;  // nullptr: no file
  };
  // Only spaces are cut from the end, then one CRLF is added. "Second \t  " therefore stops at its
  // tab, and "Plan\r\n", which ends in no space, gets a second line break. Four spaces shrink to
  // nothing, and then no file is written.
  const Case cases[] = {
      {"Plan   ", "Plan\r\n"},
      {"  First  \r\nSecond \t  ", "  First  \r\nSecond \t\r\n"},
      {"Plan\r\n", "Plan\r\n\r\n"},
      {"    ", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.strategy);
    // A new core for each case, so the case without a file cannot find the text of an earlier one.
    TestCore c;
    WriteBid(c, k.strategy);
    c->MoveToRated(kBid);
    if (k.text) EXPECT_EQ(ReadFile(Rated(c, kHeadTxt)), k.text);
    else EXPECT_FALSE(FileSys::Exists(Rated(c, kHeadTxt)));
  }
}

TEST(MoveToRated, OkComesBeforeTheStampAndItsMessage) {
  TestCore c;
  WriteBid(c, "Plan");
  std::string lastLineAtMessage;
  // Runs while the message is open. Reading the memo after the stage would not show which of the
  // two came first.
  c.dialogs->WhileOpen = [&](const DialogCall&) { lastLineAtMessage = c.memo->Last(); };
  c->MoveToRated(kBid);  // the bid was never registered: the stamp has no row
  EXPECT_EQ(c.dialogs->Texts(), (Lines{"ERROR!!!  Cannot update BidStatus.dbf"}));
  EXPECT_EQ(lastLineAtMessage, "Move to 'Rated'... - m1  Ok");
}

TEST(MoveToRated, ABidSentAgainReplacesItsEarlierTablesAndAnEmptyStrategyLeavesTheText) {
  TestCore c;
  WriteBid(c, "Plan A");
  c->MoveToRated(kBid);
  // The bid again, with an empty strategy and without its Tail.
  WriteBid(c, "", 2.0);
  const std::string head = ReadFile(BidFile(c->RecvFolder, kBid, kHeadDbf));
  // With no new Tail to overwrite the old one, the rated Tail can only vanish if the move deletes
  // it.
  ASSERT_TRUE(FileSys::DeleteFile(BidFile(c->RecvFolder, kBid, kTailDbf)));
  c->MoveToRated(kBid);
  EXPECT_TRUE(ReadFile(Rated(c, kHeadDbf)) == head);
  EXPECT_FALSE(FileSys::Exists(Rated(c, kTailDbf))) << "the move clears the target first";
  EXPECT_EQ(ReadFile(Rated(c, kHeadTxt)), "Plan A\r\n");
  EXPECT_EQ(c.memo->Lines(), (Lines{"Move to 'Rated'... - m1  Ok", "Move to 'Rated'... - m1  Ok"}));
}

TEST(MoveToRated, AHeaderThatDoesNotOpenFromTheRatedFolder) {
  struct Case {
    const char* name;
    const char* remove;
  };
  for (const Case& k : {Case{"no Head.dbf", kHeadDbf}, Case{"no Head.fpt", kHeadFpt}}) {
    SCOPED_TRACE(k.name);
    TestCore c;
    WriteBid(c, "Plan");
    ASSERT_TRUE(FileSys::DeleteFile(BidFile(c->RecvFolder, kBid, k.remove)));
    // Registers the bid, so the empty value below means a row without a stamp, not a missing row.
    c->AppendBidStatus(kBid);
    c->MoveToRated(kBid);
    EXPECT_EQ(c.memo->Lines(), (Lines{"Move to 'Rated'... - m1", "ERROR! Moving file(s) - m1"}));
    EXPECT_EQ(c.BidStatusRows({bidstatus::kMove}), (std::vector<Lines>{{""}}));
    EXPECT_FALSE(FileSys::Exists(Rated(c, kHeadTxt)));
    EXPECT_TRUE(FileSys::Exists(Rated(c, kTailDbf))) << "the other tables moved all the same";
  }
}

}  // namespace
}  // namespace corvanta::test
