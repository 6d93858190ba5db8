// The hidden convert button: the operator's confirmation, then one export of the typed name.
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "testsupport/CycleWindow.h"
#include "testsupport/ExportDb.h"
#include "testsupport/MariaDb.h"
#include "testsupport/ProcessedBid.h"

namespace corvanta::test {
namespace {

TEST(ConvertOnRequestDb, ExportsTheTypedNameAfterYes) {
  TestDatabase db;
  ASSERT_TRUE(db.ok());
  CycleWindow w;
  WriteOdbcSettings(w.t.folder.path(), db);
  ProcessedBid("pb1001").Write(w->RatedFolder, w->ResultsFolder);
  w->AppendBidStatus("pb1001");
  auto reader = db.Connect(false);

  // An empty box asks nothing.
  w->Button1->click();
  EXPECT_TRUE(w.t.dialogs->Calls().empty());

  w->ebxTestFile->setText("PB1001");
  w.t.dialogs->AnswerConfirm(false);
  w->Button1->click();
  ASSERT_EQ(w.t.dialogs->Calls().size(), 1u);
  const DialogCall& asked = w.t.dialogs->Calls()[0];
  EXPECT_EQ(asked.kind, DialogCall::Kind::Confirm);
  EXPECT_EQ(asked.caption, "Corvanta ");
  EXPECT_EQ(asked.text, "Convert Bid Files starting with \"PB1001\" to SQL?");
  EXPECT_EQ(QueryValue(*reader, "select count(*) from BidHeader"), "0") << "No exports nothing";

  w.t.dialogs->AnswerConfirm(true);
  w->Button1->click();
  // The name goes as typed; file names match in any case.
  EXPECT_NE(w.t.DayLog().find("Converting to SQL... - PB1001\r\n"), std::string::npos);
  EXPECT_NE(w.Memo().find("Convert to SQL - PB1001 "), std::string::npos);
  EXPECT_EQ(QueryValue(*reader, "select bid_link from BidHeader where local_bid='PB1001'"), "BID0000000001");
  EXPECT_EQ(w.BidStatusRows({"bid_link"}), (std::vector<std::vector<std::string>>{{"BID0000000001"}}));
  EXPECT_EQ(w.Memo().find("EMail"), std::string::npos) << "no confirmation mail";
}

}  // namespace
}  // namespace corvanta::test
