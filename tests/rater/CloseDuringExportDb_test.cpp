// A Close that comes while the export waits for its statements: the export runs to its
// commit, and the cycle carries the Close out at its end.
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/CycleWindow.h"
#include "testsupport/ExportDb.h"
#include "testsupport/MariaDb.h"
#include "testsupport/ProcessedBid.h"

namespace corvanta::test {
namespace {

TEST(CloseDuringExportDb, TheExportCommitsAndTheProgramEndsAfterTheCycle) {
  TestDatabase db;
  ASSERT_TRUE(db.ok());
  ASSERT_TRUE(LoadBidServices(db));
  CycleWindow w;
  WriteOdbcSettings(w.t.folder.path(), db);
  ProcessedBid("pb1001").Write(w->RatedFolder, w->ResultsFolder);
  w->AppendBidStatus("pb1001");
  std::filesystem::create_directories(w.Recv("ReSQL"));
  WriteFile(w.Recv("ReSQL/pb1001.txt"), "");

  // The operator's Close, as soon as the export has begun; the export serves the window.
  bool closedDuringExport = false;
  QTimer close;
  QObject::connect(&close, &QTimer::timeout, [&] {
    if (closedDuringExport || w.Memo().find("Converting to SQL... - pb1001") == std::string::npos) return;
    closedDuringExport = true;
    const std::string memo = w.Memo();
    EXPECT_NE(memo.compare(memo.size() - 5, 5, "  Ok\n"), 0) << "still exporting: " << memo;
    w->pumClose->trigger();
    EXPECT_FALSE(w->Closed());
  });
  close.start(1);
  w.Cycle();
  ASSERT_TRUE(closedDuringExport);
  // The export's "Ok" follows its progress line.
  const std::string memo = w.Memo();
  EXPECT_EQ(memo.compare(memo.size() - 5, 5, "  Ok\n"), 0) << memo;
  EXPECT_EQ(memo.find("NOT Converted"), std::string::npos) << memo;
  EXPECT_TRUE(w->Closed());
  EXPECT_FALSE(std::filesystem::exists(w.Recv("ReSQL/pb1001.txt")));

  auto reader = db.Connect(false);
  ASSERT_TRUE(reader);
  EXPECT_EQ(QueryValue(*reader, "select count(*) from BidHeader where bid_link='BID0000000001'"), "1");
  EXPECT_NE(QueryValue(*reader, "select count(*) from BidShipments where bid_link='BID0000000001'"), "0");
  EXPECT_EQ(w.BidStatusRows({"bid_link"}), (std::vector<std::vector<std::string>>{{"BID0000000001"}}));
  w.t.Stop();
  const std::string log = w.t.DayLog();
  EXPECT_EQ(log.compare(log.size() - 12, 12, " - End Log\r\n"), 0) << log;
}

}  // namespace
}  // namespace corvanta::test
