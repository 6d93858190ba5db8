// The bid-status table: a row per registration under the upper-cased bid name, stamps and the
// bid link on the bid's first row, and a message when a row cannot be appended or found.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/FileSys.h"
#include "testsupport/CycleWindow.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;
const std::vector<std::string> kFields = {"local_bid", "Receive", "rate", "bid_link"};
const char* const kCannotAppend = "ERROR!!!  Cannot append to BidStatus.dbf";
const char* const kCannotUpdate = "ERROR!!!  Cannot update BidStatus.dbf";

TEST(BidStatus, RegistrationsAndStampsReachTheBidsFirstRow) {
  CycleWindow w;
  w->AppendBidStatus("abc12");
  // Only the letters a to z are upper-cased.
  w->AppendBidStatus("m\xFCller");
  w.t.clock->Set(MakeLocalTime(2012, 3, 21, 14, 7, 3));
  w->AppendBidStatus("ABC12");
  EXPECT_EQ(w->BidStatusStamp(), "2012-03-21 14:07:03");

  w.t.clock->Set(MakeLocalTime(2012, 12, 1, 9, 5, 0));
  w->UpdateBidStatus("abc12", "rate", "");
  w->UpdateBidStatus("ABC12", "bid_link", "BID0000000042");
  w->UpdateBidStatus("m\xFCller", "rate", "");
  w->UpdateBidStatus("M\xDCLLER", "bid_link", "BID0000000043");
  EXPECT_EQ(w.BidStatusRows(kFields), (Rows{{"ABC12", "2012-03-21 14:02:09", "2012-12-01 09:05:00", "BID0000000042"},
                                           {"M\xFCLLER", "2012-03-21 14:02:09", "2012-12-01 09:05:00", ""},
                                           {"ABC12", "2012-03-21 14:07:03", "", ""}}));
  // An upper-case U with diaeresis is another letter: that name has no row.
  EXPECT_EQ(w.t.dialogs->Texts(), (std::vector<std::string>{kCannotUpdate}));
  EXPECT_EQ(w.t.dialogs->Calls()[0].caption, "Corvanta ");
}

TEST(BidStatus, AStampNeverReachesAnotherBidThatStartsWithTheName) {
  CycleWindow w;
  w->AppendBidStatus("pb1001");
  w->UpdateBidStatus("pb1", "rate", "");
  w->UpdateBidStatus("", "rate", "");
  EXPECT_EQ(w.t.dialogs->Texts(), (std::vector<std::string>{kCannotUpdate, kCannotUpdate}));
  EXPECT_EQ(w.BidStatusRows({"local_bid", "rate"}), (Rows{{"PB1001", ""}}));

  // The empty bid name has a row of its own once registered.
  w->AppendBidStatus("");
  w->UpdateBidStatus("", "rate", "");
  EXPECT_EQ(w.BidStatusRows({"local_bid", "rate"}), (Rows{{"PB1001", ""}, {"", "2012-03-21 14:02:09"}}));
  EXPECT_EQ(w.t.dialogs->Texts().size(), 2u);
}

TEST(BidStatus, AMissingOrDamagedTableGivesTheMessagesAndStaysAsItWas) {
  CycleWindow w;
  const std::string table = w.t.folder.DataFolder() + "/BidStatus.dbf";
  std::filesystem::remove(table);
  w->AppendBidStatus("a1");
  w->UpdateBidStatus("a1", "rate", "");
  EXPECT_EQ(w.t.dialogs->Texts(), (std::vector<std::string>{kCannotAppend, kCannotUpdate}));
  EXPECT_FALSE(FileSys::Exists(table)) << "the table is never created";

  w.t.dialogs->Clear();
  const std::string damaged = "\x30 not a table at all";
  WriteFile(table, damaged);
  w->AppendBidStatus("a1");
  w->UpdateBidStatus("a1", "rate", "");
  EXPECT_EQ(w.t.dialogs->Texts(), (std::vector<std::string>{kCannotAppend, kCannotUpdate}));
  EXPECT_EQ(ReadFile(table), damaged);
}

TEST(BidStatus, AWriteThatFailsAtTheCloseIsAFailedAppendOrUpdate) {
  TestCore c;
  c->AppendBidStatus("a1");
  const std::string table = c.Data("BidStatus.dbf");
  {
    // A full disk: the new row, written when the table closes, does not fit.
    FileSizeLimit full(std::filesystem::file_size(table));
    c->AppendBidStatus("b2");
  }
  EXPECT_EQ(c.dialogs->Texts(), (std::vector<std::string>{kCannotAppend}));
  EXPECT_EQ(c.BidStatusRows({"local_bid"}), (Rows{{"A1"}})) << "the table stays as it was";

  c.dialogs->Clear();
  c.files->FailWritesAfter(0);
  c->UpdateBidStatus("a1", "rate", "");
  c.files->Heal();
  EXPECT_EQ(c.dialogs->Texts(), (std::vector<std::string>{kCannotUpdate}));
  EXPECT_EQ(c.BidStatusRows({"local_bid", "rate"}), (Rows{{"A1", ""}}));

  // With room again both work, on the undamaged table.
  c.dialogs->Clear();
  c->AppendBidStatus("b2");
  c->UpdateBidStatus("a1", "rate", "");
  EXPECT_TRUE(c.dialogs->Texts().empty());
  EXPECT_EQ(c.BidStatusRows({"local_bid", "rate"}), (Rows{{"A1", "2012-03-21 14:02:09"}, {"B2", ""}}));
}

}  // namespace
}  // namespace corvanta::test
