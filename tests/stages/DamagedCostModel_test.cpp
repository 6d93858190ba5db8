// Damaged or unwritable tables in the cost-model run, post-processing and grouping: the
// stage fails with its own line and no stamp, and no half of a table passes for the whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/OpenedTable.h"
#include "support/Util.h"
#include "testsupport/CostModelFixture.h"
#include "testsupport/RatedBid.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"

namespace fs = std::filesystem;
using namespace corvanta;
using namespace corvanta::test;

namespace {

const std::string kBid = "b1";
using Lines = std::vector<std::string>;

void CutLastRecord(const std::string& path) {
  const std::string data = ReadFile(path);
  ASSERT_GT(data.size(), 7u);
  WriteFile(path, data.substr(0, data.size() - 7));
}

Lines Stamps(TestCore& t) { return t.BidStatusRows({"ot", "post", "group"}).at(0); }

TEST(DamagedCostModel, ATailCutShortGivesNoInputAndNoTotals) {
  TestCore t;
  PrepareCostModel(t, kBid);
  WriteRatedBid(t->RatedFolder, kBid, {}, {RatedShipment{}, RatedShipment{}, RatedShipment{}});
  CutLastRecord(t->RatedFolder + "b1Tail.dbf");

  t->RunCostModel(kBid);
  t->GroupShipments(kBid);
  EXPECT_EQ(t.memo->Lines(), (Lines{"'Ostrel'ing... - b1", "NOT 'Ostrel'ed! - b1", "Grouping... - b1",
                                    "Shipment data NOT Grouped! - b1"}));
  EXPECT_FALSE(fs::exists(t->CostOutFolder + "Vrin1.txt")) << "two of three lines are no input";
  EXPECT_FALSE(fs::exists(t->RatedFolder + "Vrin1.txt"));
  EXPECT_FALSE(fs::exists(t->CostOutFolder + "b1COST.dbf"));
  for (const auto& row : TableRows(t->ResultsFolder + "b1Ship.dbf", {"tot_ship"})) EXPECT_EQ(row[0], "0");
  EXPECT_FALSE(fs::exists(t->ResultsFolder + "b1Ship.cdx"));
  EXPECT_EQ(Stamps(t), (Lines{"", "", ""}));
}

TEST(DamagedCostModel, ACostTableCutShortOrResultsThatCannotBeWrittenAreNoResults) {
  TestCore t;
  PrepareCostModel(t, kBid);
  WriteRatedBid(t->RatedFolder, kBid, {}, {RatedShipment{}, RatedShipment{}});
  t->RunCostModel(kBid);
  ASSERT_EQ(t.memo->Last(), "'Ostrel'ing... - b1  Ok");
  const std::string cost = ReadFile(t->CostOutFolder + "b1COST.dbf");
  CutLastRecord(t->CostOutFolder + "b1COST.dbf");
  t->PostProcessCosts(kBid);
  EXPECT_EQ(Lines(t.memo->Lines().end() - 2, t.memo->Lines().end()),
            (Lines{"'Ostrel'ing... - b1  Ok", "NOT Post-Processed! - b1"}))
      << "a cost table cut short does not open";

  WriteFile(t->CostOutFolder + "b1COST.dbf", cost);
  t.files->FailWritesAfter(0);  // the disk takes no more
  t->PostProcessCosts(kBid);
  t.files->Heal();
  // Between the two lines only the dBase session's reports of the writes that failed.
  const Lines& lines = t.memo->Lines();
  const auto start = std::find(lines.rbegin(), lines.rend(), "Post-Processing... - b1");
  ASSERT_NE(start, lines.rend()) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines.back(), "NOT Post-Processed! - b1");
  for (auto line = start.base(); line + 1 < lines.end(); ++line)
    EXPECT_EQ(line->rfind("ERROR dBase: cannot write ", 0), 0u) << *line;
  EXPECT_EQ(Stamps(t), (Lines{"2012-03-21 14:02:09", "", ""}));
}

TEST(DamagedCostModel, ACostSumTooWideForItsResultFieldIsNoResult) {
  TestCore t;
  PrepareCostModel(t, kBid);
  WriteRatedBid(t->RatedFolder, kBid, {}, {RatedShipment{}, RatedShipment{}});
  t->RunCostModel(kBid);
  ASSERT_EQ(t.memo->Last(), "'Ostrel'ing... - b1  Ok");
  {
    // Each pickup cost fits N(16,5); the sum of two does not, and would be read back as 0.
    TOpenedTable cost(mOpen(t->DbfSession, t->CostOutFolder + "b1COST.dbf", ""));
    ASSERT_TRUE(cost);
    for (int rc = d4top(cost.get()); rc == kDbOk; rc = d4skip(cost.get(), 1)) dreplace(cost.get(), "pu", 6e9);
  }
  t->PostProcessCosts(kBid);
  // Each result table's report (all three models cost both shipments), then the failure.
  const Lines& lines = t.memo->Lines();
  const auto start = std::find(lines.rbegin(), lines.rend(), "Post-Processing... - b1");
  ASSERT_NE(start, lines.rend()) << ::testing::PrintToString(lines);
  ASSERT_GT(lines.end() - start.base(), 1) << ::testing::PrintToString(lines);
  for (auto line = start.base(); line + 1 < lines.end(); ++line)
    EXPECT_EQ(line->rfind("ERROR dBase: the value 12000000000 does not fit field PICKUP (N 16,5) of ", 0), 0u) << *line;
  EXPECT_EQ(lines.back(), "NOT Post-Processed! - b1");
  EXPECT_EQ(Stamps(t), (Lines{"2012-03-21 14:02:09", "", ""}));
}

}  // namespace
