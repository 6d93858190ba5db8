// Damaged or unwritable tables in the cost-model run, post-processing and grouping: the
// stage fails with its own line and no stamp, and no half of a table passes for the whole.
#include <gtest/gtest.h>

#include <filesystem>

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
  EXPECT_EQ(Lines(t.memo->Lines().end() - 2, t.memo->Lines().end()),
            (Lines{"Post-Processing... - b1", "NOT Post-Processed! - b1"}));
  EXPECT_EQ(Stamps(t), (Lines{"2012-03-21 14:02:09", "", ""}));
}

}  // namespace
