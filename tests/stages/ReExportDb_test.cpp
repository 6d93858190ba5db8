// The cycle's export of a processed bid and the re-export triggers of Recv/ReSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "odbc/ODBC.h"
#include "rater/RaterCore.h"
#include "support/FileSys.h"
#include "testsupport/ExportDb.h"
#include "testsupport/MariaDb.h"
#include "testsupport/ProcessedBid.h"
#include "testsupport/TestCore.h"
#include "tools/SampleData.h"

namespace corvanta::test {
namespace {

using Lines = std::vector<std::string>;

// Exports bids to a real database and checks its rows, the memo and BidStatus.dbf. One test calls
// ProcessReSql directly on files in the ReSQL folder; the other lets RunCycle rate and export a
// sample bid, then drops a trigger to have it exported again. The second export relies on the link
// that the first one stored.
class ReExportDb : public ExportDbTest {
 protected:
  std::string Trigger(const std::string& name) { return c->RecvFolder + "ReSQL/" + name; }
};

TEST_F(ReExportDb, ATriggerExportsItsBidAndGoesAlsoWhenTheExportFails) {
  // The file is empty: its name alone gives the bid, which the stage turns to lower case.
  WriteFile(Trigger("ABC.txt"), "");
  WriteFile(Trigger("notes.doc"), "");
  // A folder with a trigger's extension must be neither exported nor deleted.
  std::filesystem::create_directories(Trigger("folder.txt"));
  // True means that a trigger was handled, not that its export succeeded.
  EXPECT_TRUE(c->ProcessReSql());
  // abc was never rated: its Head is missing.
  EXPECT_EQ(c.memo->Lines(), (Lines{"Converting to SQL... - abc", "NOT Converted to SQL! - abc"}));
  EXPECT_FALSE(FileSys::Exists(Trigger("ABC.txt")));
  EXPECT_TRUE(FileSys::Exists(Trigger("notes.doc")));
  EXPECT_TRUE(FileSys::DirectoryExists(Trigger("folder.txt")));
  // Nothing left to do; without the folder nothing is found either.
  EXPECT_FALSE(c->ProcessReSql());
  std::filesystem::remove_all(c->RecvFolder + "ReSQL");
  EXPECT_FALSE(c->ProcessReSql());
}

TEST_F(ReExportDb, TheCycleExportsTheBidAndATriggerExportsItAgainUnderItsLink) {
  ASSERT_TRUE(c.StartEngine());
  std::string error;
  ASSERT_TRUE(sample::MakeSampleBid(c.folder / "bid", error)) << error;
  for (const char* f : {"pb1001Head.dbf", "pb1001Head.fpt", "pb1001Tail.dbf"})
    ASSERT_TRUE(FileSys::CopyFile(c.folder / ("bid/" + std::string(f)), c->RecvFolder + f, false));
  // The cost-model stages' tables, as they would have left them.
  ProcessedBid processed("pb1001");
  sample::Session session;
  for (const sample::Table* t : {&processed.resH, &processed.resM, &processed.resF, &processed.ship})
    ASSERT_TRUE(sample::WriteTable(session, c->ResultsFolder, *t, error)) << error;

  c->RunCycle();
  const std::string link = Value("select bid_link from BidHeader where local_bid='PB1001'");
  EXPECT_EQ(link, "BID0000000001");
  // The link joins the shipments to their header, and a zone above 0 shows that rows were rated
  // before the export.
  EXPECT_NE(Value("select count(*) from BidShipments where bid_link='" + link + "' and zone > 0"), "0");
  EXPECT_EQ(Value("select count(*) from BidStatus where bid_link='" + link + "'"), "1");
  const auto stamps = c.BidStatusRows({"local_bid", "sql", "bid_link"});
  ASSERT_EQ(stamps.size(), 1u);
  // The link made by the database is also written back to the bid's row in BidStatus.dbf.
  EXPECT_EQ(stamps[0], (Lines{"PB1001", "2012-03-21 14:02:09", link}));

  WriteFile(Trigger("PB1001.txt"), "");
  c->RunCycle();
  EXPECT_FALSE(FileSys::Exists(Trigger("PB1001.txt")));
  EXPECT_EQ(Value("select count(*) from BidHeader"), "1");
  // The re-export keeps the single header and its link but adds a second status row.
  EXPECT_EQ(Value("select count(*) from BidStatus where bid_link='" + link + "'"), "2");
  const Lines& lines = c.memo->Lines();
  // Only the two ends of the line are compared: the 24 characters up to the bid's name and space,
  // and the closing "  Ok". What stands between them is left open.
  EXPECT_EQ(lines.back().substr(0, 24), "Convert to SQL - pb1001 ");
  EXPECT_EQ(lines.back().substr(lines.back().size() - 4), "  Ok");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("EMail", 0) == 0; }), 1)
      << "the cycle's export is confirmed, the re-export is not";
}

}  // namespace
}  // namespace corvanta::test
