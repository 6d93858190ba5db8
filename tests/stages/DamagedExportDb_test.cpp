// A bid table that turns out damaged while the export reads it fails the export: nothing is
// committed, no stamp, and the day log names the table; it never goes as a shorter table or
// an empty value.
#include <gtest/gtest.h>

#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "testsupport/DbfBytes.h"
#include "testsupport/ExportDb.h"
#include "testsupport/ProcessedBid.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {
namespace {

using namespace bidtables;
const std::string kBid = "pb1001";

void Cut(const std::string& path, std::size_t bytes) {
  const std::string data = ReadFile(path);
  ASSERT_GT(data.size(), bytes);
  WriteFile(path, data.substr(0, data.size() - bytes));
}

// The header's row count (bytes 4 to 7, little-endian) raised by n.
void CountMoreRows(const std::string& path, int n) {
  std::string data = ReadFile(path);
  data[4] = static_cast<char>(static_cast<unsigned char>(data[4]) + n);
  WriteFile(path, data);
}

class DamagedExportDb : public ExportDbTest {};

TEST_F(DamagedExportDb, ADamagedTableFailsTheExportWithItsPath) {
  struct Case {
    const char* name;
    std::string (*path)(TRaterCore&);  // as the day log names it
    void (*damage)(TRaterCore&);
  };
  const Case cases[] = {
      {"a Tail cut in its last row", [](TRaterCore& c) { return BidFile(c.RatedFolder, kBid, kTail); },
       [](TRaterCore& c) { Cut(BidFile(c.RatedFolder, kBid, kTailDbf), 20); }},
      {"a Tail whose header counts rows it lacks", [](TRaterCore& c) { return BidFile(c.RatedFolder, kBid, kTail); },
       [](TRaterCore& c) { CountMoreRows(BidFile(c.RatedFolder, kBid, kTailDbf), 3); }},
      {"a sales strategy past the end of the memo file",
       [](TRaterCore& c) { return BidFile(c.RatedFolder, kBid, "Head"); },
       [](TRaterCore& c) {
         MemoPastTheEnd(BidFile(c.RatedFolder, kBid, kHeadDbf), BidFile(c.RatedFolder, kBid, kHeadFpt), 1,
                        "sale_strat");
       }},
      {"marginal results cut short", [](TRaterCore& c) { return BidFile(c.ResultsFolder, kBid, kResM); },
       [](TRaterCore& c) { Cut(BidFile(c.ResultsFolder, kBid, "ResM.dbf"), 30); }},
      {"zone totals cut short", [](TRaterCore& c) { return BidFile(c.ResultsFolder, kBid, kShipDbf); },
       [](TRaterCore& c) { Cut(BidFile(c.ResultsFolder, kBid, kShipDbf), 10); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestCore core;
    WriteOdbcSettings(core.folder.path(), db);
    core->AppendBidStatus(kBid);
    ProcessedBid(kBid).Write(core->RatedFolder, core->ResultsFolder);
    k.damage(core.core());
    EXPECT_FALSE(core->ConvertToSql(kBid));
    EXPECT_EQ(core.memo->Last(), "NOT Converted to SQL! - pb1001");
    EXPECT_NE(core.DayLog().find("ERROR Reading: " + k.path(core.core()) + "\r\n"), std::string::npos)
        << core.DayLog();
    for (const char* table : {"BidHeader", "BidShipments", "BidResults", "BidShipZones", "BidStatus"})
      EXPECT_EQ(Value(std::string("select count(*) from ") + table), "0") << table;
    EXPECT_EQ(core.BidStatusRows({"sql", "bid_link"}), (Rows{{"", ""}}));
  }
}

}  // namespace
}  // namespace corvanta::test
