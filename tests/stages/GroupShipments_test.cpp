// Grouping of a rated bid's shipments into its shipment totals by zone and type.
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/CostModelFixture.h"
#include "testsupport/Python.h"
#include "testsupport/RatedBid.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"
#include "tools/TableWriter.h"

namespace fs = std::filesystem;
using namespace corvanta;
using namespace corvanta::test;

namespace {

// The tests below also spell this name out in file names and memo lines (b1Ship.dbf, b1Tail.dbf,
// "Grouping... - b1"), so it cannot be changed here alone.
const std::string kBid = "b1";
// Row() builds its values in this same order, and tests pick cells by position: row[2] is tot_ship
// and row[5] is tot_zovrat. Reorder all of them together.
const std::vector<std::string> kTotals = {"Zone",    "Type",    "tot_ship",   "tot_pcs",   "tot_crate",
                                          "tot_zovrat", "tot_wgt", "wgt_p_ship", "tot_1lbrat"};

// A template whose zones lack some types: zone 5 has only "Multi", zone 6 only letter types.
// `chargeWidth` is the width of tot_zovrat.
void WriteTemplate(const std::string& dataFolder, int chargeWidth = 14) {
  sample::Table t{{"ShipmentData",
                   {{"Zone", 'N', 4}, {"Type", 'C', 12}, {"tot_ship", 'N', 10}, {"tot_pcs", 'N', 12, 2},
                    {"tot_crate", 'N', 14, 2}, {"tot_zovrat", 'N', chargeWidth, 2}, {"tot_wgt", 'N', 14, 2},
                    {"wgt_p_ship", 'N', 12, 3}, {"tot_1lbrat", 'N', 14, 2}},
                   {}},
                  {}};
  // The order of these rows is part of the expectations. Totals() is compared row by row in this
  // order, totals[4] and totals[7] are read by position, and the fall-back for a missing type
  // depends on which row of a zone comes second.
  for (const auto& [zone, type] : std::vector<std::pair<const char*, const char*>>{
           {"900", "Single"}, {"5", "Multi"}, {"6", "Letters"}, {"6", "Pak/Package"}, {"290", "Multi"},
           {"290", "Single"}, {"291", "Letters"}, {"291", "Pak/Package"}})
    t.rows.push_back({zone, type, "0", "0", "0", "0", "0", "0", "0"});
  sample::Session session;
  std::string error;
  // ASSERT_TRUE returns from this helper only. The calling test records the failure but carries on
  // without its template, so look at this message first when later checks fail too.
  ASSERT_TRUE(sample::WriteTable(session, dataFolder, t, error)) << error;
}

// Weight, addcharge and crate are the same for every shipment, so that Row() can work out the
// crate and tot_1lbrat totals from the number of shipments alone.
RatedShipment Shipment(int zone, double pieces, bool letter = false, double charge = 10) {
  RatedShipment s;
  s.zone = zone;
  s.pieces = pieces;
  s.letter = letter;
  s.charge = charge;
  s.weight = 3;
  s.addcharge = 0.5;
  s.crate = 4;
  return s;
}

using Rows = std::vector<std::vector<std::string>>;

// Builds an expected row as the table's text, with each field's decimals. Two shipments weighing 6
// in all give tot_crate 8.00, wgt_p_ship 3.000 and tot_1lbrat 1.00. A row without shipments
// expects 0.000 per shipment instead of a division by zero.
std::vector<std::string> Row(const char* zone, const char* type, int ships, double pcs, double charge, double wgt) {
  auto f2 = [](double v) { return FormatFixed(v, 2); };
  return {zone, type, std::to_string(ships), f2(pcs), f2(4 * ships), f2(charge), f2(wgt),
          FormatFixed(ships ? wgt / ships : 0, 3), f2(0.5 * ships)};
}

class GroupShipments : public ::testing::Test {
 protected:
  // The stage's stamp is read back from this row with at(0), so the row has to be there before any
  // grouping runs.
  void SetUp() override { t_->AppendBidStatus(kBid); }
  Rows Totals() { return TableRows(t_->ResultsFolder + "b1Ship.dbf", kTotals); }
  TestCore t_;
};

TEST_F(GroupShipments, FilesEachShipmentUnderItsZoneAndTypeWithTheFallBacks) {
  WriteTemplate(t_.Data());
  // The charges are powers of two, so each total shows exactly which shipments went into it: 258
  // can only be 2 + 256. The 64 and 128 of zones 0 and 7 must turn up in no row.
  WriteRatedBid(t_->RatedFolder, kBid, {},
                {Shipment(290, 1, false, 1), Shipment(290, 1.5, false, 2), Shipment(291, 1, true, 4),
                 Shipment(291, 3, false, 8), Shipment(5, 1, false, 16), Shipment(6, 2, false, 32),
                 Shipment(0, 1, false, 64), Shipment(7, 1, false, 128), Shipment(290, 2, true, 256)},
                1);
  t_->GroupShipments(kBid);
  EXPECT_EQ(t_.memo->Lines(), (std::vector<std::string>{"Grouping... - b1  Ok"}));
  EXPECT_EQ(t_.BidStatusRows({"group"}).at(0).at(0), "2012-03-21 14:02:09");
  EXPECT_EQ(Totals(), (Rows{
                          Row("900", "Single", 1, 1, 16, 3),    // zone 5 has no "Single" and no second row
                          Row("5", "Multi", 0, 0, 0, 0),
                          Row("6", "Letters", 0, 0, 0, 0),
                          Row("6", "Pak/Package", 1, 2, 32, 3),  // no "Multi" in zone 6: its second row
                          Row("290", "Multi", 2, 3.5, 258, 6),   // 1.5 pieces, and a letter of 2
                          Row("290", "Single", 1, 1, 1, 3),      // exactly 1 piece
                          Row("291", "Letters", 1, 1, 4, 3),
                          Row("291", "Pak/Package", 1, 3, 8, 3),
                      }))
      << "zones 0 and 7 are not in the template";
  EXPECT_FALSE(fs::exists(t_->ResultsFolder + "b1Ship.cdx"));
}

TEST_F(GroupShipments, AMultiPieceOnlyBidIsMultiUpToZone290) {
  WriteTemplate(t_.Data());
  RatedHead head;
  head.multOnly = true;
  // Both shipments have one piece. Without multOnly the first would go to "Single", as in the test
  // above; zone 291 keeps its own types even with the flag set.
  WriteRatedBid(t_->RatedFolder, kBid, head, {Shipment(290, 1), Shipment(291, 1)});
  t_->GroupShipments(kBid);
  const Rows totals = Totals();
  EXPECT_EQ(totals[4], Row("290", "Multi", 1, 1, 10, 3));
  EXPECT_EQ(totals[7], Row("291", "Pak/Package", 1, 1, 10, 3));
}

TEST_F(GroupShipments, TheSampleTemplateIsFoundByZoneAndTwoRunsGiveTheSameTable) {
  // No template is written here, so the one that TestCore provides is used. Zone -1 has no row in
  // it and must leave no trace in the output below.
  WriteRatedBid(t_->RatedFolder, kBid, {}, {Shipment(7, 1), Shipment(301, 1, true), Shipment(8, 4), Shipment(-1, 1)});
  t_->GroupShipments(kBid);
  const Rows first = Totals();
  // The second run has to start from the template's zeros again. If it added to the table of the
  // first, every tot_ship here would become 2.
  t_->GroupShipments(kBid);
  EXPECT_EQ(Totals(), first);
  int status = -1;
  // A reader independent of the program's own table code checks the file. It prints just the rows
  // that received shipments, in record order.
  const std::string out = RunPython(
      "import sys, dbfread\n"
      "for r in dbfread.DBF(sys.argv[1]):\n"
      "  if r['TOT_SHIP']: print(r['ZONE'], r['TYPE'], r['TOT_SHIP'], r['TOT_ZOVRAT'])\n",
      {t_->ResultsFolder + "b1Ship.dbf"}, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "7 Single 1 10.0\n8 Multi 1 10.0\n301 Letters 1 10.0\n");
  EXPECT_EQ(t_.memo->Lines(), (std::vector<std::string>(2, "Grouping... - b1  Ok")));
  EXPECT_FALSE(fs::exists(t_->ResultsFolder + "b1Ship.cdx"));
}

TEST_F(GroupShipments, WithoutTemplateHeadOrTailNothingIsGroupedAndNoIndexStays) {
  WriteRatedBid(t_->RatedFolder, kBid, {}, {Shipment(7, 1)});
  // The tail is moved aside rather than deleted, so that it can come back for the second half,
  // where the template is the one thing missing.
  fs::rename(t_->RatedFolder + "b1Tail.dbf", t_->RatedFolder + "away.dbf");
  t_->GroupShipments(kBid);
  EXPECT_EQ(t_.memo->Lines(), (std::vector<std::string>{"Grouping... - b1", "Shipment data NOT Grouped! - b1"}));
  for (const auto& row : Totals()) EXPECT_EQ(row[2], "0") << "the template's values";
  EXPECT_FALSE(fs::exists(t_->ResultsFolder + "b1Ship.cdx"));

  fs::rename(t_->RatedFolder + "away.dbf", t_->RatedFolder + "b1Tail.dbf");
  fs::remove(t_.Data("ShipmentData.dbf"));
  t_->GroupShipments(kBid);
  // The memo still holds the lines of the first run, hence the look at the last line only.
  EXPECT_EQ(t_.memo->Last(), "Shipment data NOT Grouped! - b1");
  EXPECT_EQ(t_.BidStatusRows({"group"}).at(0).at(0), "");
}

TEST_F(GroupShipments, ATotalThatOutgrowsItsFieldIsReportedAndFailsTheStage) {
  // tot_zovrat N(8,2) holds 99999.99: the second charge of 60000 would be stored as asterisks,
  // read back as 0, and the zone's total would start again.
  WriteTemplate(t_.Data(), 8);
  // One charge fits exactly, as 60000.00 takes all 8 characters; the sum 120000.00 needs 9. The
  // letter in zone 291 would fit by itself, but its row must stay at zero as well, because the
  // stage fails as a whole.
  WriteRatedBid(t_->RatedFolder, kBid, {}, {Shipment(290, 1, false, 60000), Shipment(290, 1, false, 60000),
                                            Shipment(291, 1, true, 1)});
  t_->GroupShipments(kBid);
  const auto& lines = t_.memo->Lines();
  // The checks below index three lines, so a different count has to stop the test here.
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Grouping... - b1");
  // rfind with position 0 tests for a prefix. The text after "of " is left out of the comparison.
  EXPECT_EQ(lines[1].rfind("ERROR dBase: the value 120000 does not fit field TOT_ZOVRAT (N 8,2) of ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "Shipment data NOT Grouped! - b1");
  EXPECT_NE(t_.DayLog().find(lines[1]), std::string::npos) << "the report is in the day log";
  EXPECT_TRUE(t_.dialogs->Calls().empty()) << "no box waits for somebody";
  EXPECT_EQ(t_.BidStatusRows({"group"}).at(0).at(0), "");
  for (const auto& row : Totals()) {
    EXPECT_EQ(row[2], "0") << "the template's values, no partial totals";
    EXPECT_EQ(row[5], "0.00");
  }
  EXPECT_FALSE(fs::exists(t_->ResultsFolder + "b1Ship.cdx"));
}

}  // namespace
