/*
 * Compares the exact SQL text built from DBF records, with no database behind it. Make creates a
 * one-row table, the test fills its fields, and a builder turns the row into an insert or update
 * under a column list that the test supplies. The result, zone-total, volume and cube builders may
 * also return an empty string, which means the row has nothing worth storing. The tests therefore
 * check both the text and the values that decide whether there is any.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbc/ODBC.h"
#include "odbc/ODBCStatement.h"
#include "stages/RecordConversion.h"
#include "support/CodeBase.h"
#include "support/Util.h"
#include "testsupport/DbfBytes.h"
#include "testsupport/DbfSession.h"
#include "testsupport/MariaDb.h"

using namespace corvanta;
using namespace corvanta::test;

namespace {

constexpr const char* kLink = "BID0000000007";

// The builders only read the column list through the statement when the list is empty; an
// unconnected statement makes that read fail, as a failed dictionary query does.
class RecordConversion : public ::testing::Test {
 protected:
  RecordConversion() { PinDriverManager(); }

  // A table of one blank row, positioned on it.
  Data4 Make(const std::string& name, const std::vector<std::string>& fields) {
    FieldList list(fields);
    Data4 t = d4create(s.handle(), (s / name).c_str(), list.get(), nullptr);
    EXPECT_NE(t, 0u);
    EXPECT_EQ(d4appendBlank(t), kDbOk);
    return t;
  }

  DbfSession s;
  // The statement below is constructed from this connection, so the connection has to be declared
  // first.
  TODBC odbc;
  TODBCStatement statement{odbc, true, false};
  // Counts calls of the message pump, which captures the fixture to reach it.
  int pumped = 0;
  TMessagePump pump = [this] { ++pumped; };
};

}  // namespace

TEST_F(RecordConversion, EachFieldTypeBecomesItsValueUnderTheListedColumns) {
  Data4 t = Make("tail", {"flag:L", "shipped:D", "blank_d:D", "name:C:20", "qty:N:8:2", "notes:M", "extra:C:5"});
  replace(t, "flag", "T");
  replace(t, "shipped", "20120320");
  replace(t, "name", " O'Neil  ");
  replace(t, "qty", "12.5");
  replace(t, "notes", "two\r\nlines");
  replace(t, "extra", "kept");
  // The list sets the order of the output, not the record: name comes first although flag is the
  // first field. ABSENT has no field and the field extra has no column, so neither appears.
  TColumnList columns = {"NAME", "QTY", "FLAG", "ABSENT", "SHIPPED", "BLANK_D", "NOTES"};
  TSql builder(dkOracle);
  // A field left in the builder from earlier use must not show up in the statement.
  builder.AddField("left_over", "x", true);

  // Text loses its outer blanks and has its quote doubled, and 12.5 is written with the field's
  // two decimals. A blank date still gives a to_date call, on an empty string. The link comes last
  // because the list does not name it.
  EXPECT_EQ(DBFtoSQL(t, "BidShipments", kLink, columns, builder, statement, false, pump),
            "Insert into BidShipments (name, qty, flag, shipped, blank_d, notes, bid_link) Values "
            "('O''Neil', '12.50', '1', to_date('20120320', 'YYYYMMDD'), to_date('', 'YYYYMMDD'), "
            "'two\r\nlines', 'BID0000000007')");
  // Messages are handled after every listed column, present or not.
  EXPECT_EQ(pumped, 7);
  // With the update flag set, the same values become name=value pairs in the same order, and the
  // builder reused from the insert adds nothing of its own.
  EXPECT_EQ(DBFtoSQL(t, "BidHeader", kLink, columns, builder, statement, true, pump),
            "Update BidHeader set name='O''Neil', qty='12.50', flag='1', shipped=to_date('20120320', "
            "'YYYYMMDD'), blank_d=to_date('', 'YYYYMMDD'), notes='two\r\nlines', bid_link='BID0000000007'");
  d4close(t);
}

TEST_F(RecordConversion, OnlyUpperCaseTAndYAreTrue) {
  // Other programs store the letter as typed; our engine writes T and F, so the bytes are
  // set in the file.
  const std::string letters = "TYtyFN ";
  {
    Data4 t = Make("flags", {"flag:L", "pad:C:1"});
    // Make has already appended the first row, so the loop starts at 1 to end with one row per
    // letter.
    for (std::size_t i = 1; i < letters.size(); ++i) d4appendBlank(t);
    d4close(t);
  }
  // Record numbers start at 1 and letters at 0. Byte 1 is the flag itself, after the deletion
  // mark.
  for (std::size_t i = 0; i < letters.size(); ++i)
    PokeRecordBytes(s / "flags.dbf", static_cast<int>(i) + 1, 1, letters.substr(i, 1));
  Data4 t = mOpen(s.handle(), s / "flags", "");
  ASSERT_NE(t, 0u);
  const TColumnList columns = {"FLAG"};
  std::string seen;
  // Moving past the seventh record fails, which ends the loop.
  for (int r = 1; d4go(t, r) == kDbOk; ++r) {
    // A fresh builder per record keeps GetValue from returning an earlier record's flag.
    TSql builder(dkOracle);
    AddRecordFields(t, builder, columns, pump);
    seen += builder.GetValue("flag");
  }
  EXPECT_EQ(seen, "1100000");
  d4close(t);
}

TEST_F(RecordConversion, ARowsOwnLinkAndModelStay) {
  Data4 t = Make("res", {"bid_link:C:13", "hmf:C:1", "pickup:N:8:2"});
  replace(t, "bid_link", "BID0000000001");
  replace(t, "hmf", "X");
  replace(t, "pickup", "1.5");
  TColumnList columns = {"BID_LINK", "HMF", "SERVICE", "PICKUP"};
  // The record has its own bid_link and hmf, so the link and the model M passed in are not used
  // and neither column appears twice. SERVICE is listed but has no field, so it is left out.
  EXPECT_EQ(BuildResultInsert(t, "M", kLink, columns, statement, pump),
            "insert into BidResults (bid_link, hmf, pickup) Values ('BID0000000001', 'X', '1.50')");
  TSql builder(dkOracle);
  EXPECT_EQ(DBFtoSQL(t, "BidShipments", kLink, columns, builder, statement, false, pump),
            "Insert into BidShipments (bid_link, hmf, pickup) Values ('BID0000000001', 'X', '1.50')");
  d4close(t);
}

TEST_F(RecordConversion, AFailedColumnReadLeavesOnlyTheAddedColumns) {
  Data4 t = Make("tail", {"name:C:5"});
  replace(t, "name", "abc");
  // The empty list makes the builder ask the unconnected statement for columns. That fails, the
  // list stays empty, and the field name has no column to go to.
  TColumnList columns;
  TSql builder(dkOracle);
  EXPECT_EQ(DBFtoSQL(t, "BidShipments", kLink, columns, builder, statement, false, pump),
            "Insert into BidShipments (bid_link) Values ('BID0000000007')");
  // Result and zone-total rows are then never non-zero.
  EXPECT_EQ(BuildResultInsert(t, "H", kLink, columns, statement, pump), "");
  EXPECT_EQ(BuildShipZoneInsert(t, kLink, columns, statement, pump), "");
  d4close(t);
}

TEST_F(RecordConversion, ResultRowsAreTestedOnTheirFourthToFifteenthColumns) {
  // BidResults' layout: three key columns, eleven costs, the volume, then the rest.
  TColumnList columns = {"BID_LINK", "HMF", "SERVICE", "PICKUP", "L_SORT", "C_SORT", "GR_FEED", "RAMP",
                         "AIRFD", "BRKGE", "PD", "DL", "NOP", "GS", "VOLUME", "EXPENSE", "SVC_CODE"};
  Data4 t = Make("resm", {"Service:C:20", "pickup:N:8:2", "gs:N:8:2", "volume:N:8:2", "expense:N:8:2",
                          "svc_code:C:4"});
  replace(t, "Service", "Ground Pkg");
  replace(t, "expense", "9");
  replace(t, "svc_code", "20");
  // EXPENSE is the sixteenth column, so its 9 cannot save the row, nor can the service name in the
  // third.
  EXPECT_EQ(BuildResultInsert(t, "M", kLink, columns, statement, pump), "") << "a later column does not count";
  replace(t, "volume", "3");
  // VOLUME is the fifteenth column and the last one tested. Once its 3 lets the row through, the
  // untested columns are written too, and blank numbers appear as empty strings.
  EXPECT_EQ(BuildResultInsert(t, "M", kLink, columns, statement, pump),
            "insert into BidResults (service, pickup, gs, volume, expense, svc_code, bid_link, hmf) Values "
            "('Ground Pkg', '', '', '3.00', '9.00', '20', 'BID0000000007', 'M')");
  // A list shorter than 15 is tested on what it has.
  TColumnList shortList = {"BID_LINK", "HMF", "SERVICE", "PICKUP"};
  EXPECT_EQ(BuildResultInsert(t, "M", kLink, shortList, statement, pump), "");
  // A value below one counts as non-zero, so the test is not made on whole numbers.
  replace(t, "pickup", "0.25");
  EXPECT_NE(BuildResultInsert(t, "M", kLink, shortList, statement, pump), "");
  d4close(t);
}

TEST_F(RecordConversion, ZoneTotalRowsAreTestedFromTheirFourthColumnOn) {
  TColumnList columns = {"BID_LINK", "ZONE", "TYPE", "TOT_SHIP", "TOT_PCS", "TOT_1LBRAT", "NOTE"};
  Data4 t = Make("ship", {"Zone:N:4", "Type:C:12", "tot_ship:N:10", "tot_pcs:N:12:2", "tot_1lbrat:N:14:2"});
  replace(t, "Zone", "5");
  replace(t, "Type", "Multi");
  // ZONE and TYPE are the second and third columns; being filled does not make a row worth
  // storing.
  EXPECT_EQ(BuildShipZoneInsert(t, kLink, columns, statement, pump), "");
  replace(t, "tot_1lbrat", "0.5");
  // The 0.5 in the sixth column is enough. NOTE has no field in the record and is skipped.
  EXPECT_EQ(BuildShipZoneInsert(t, kLink, columns, statement, pump),
            "insert into BidShipZones (zone, type, tot_ship, tot_pcs, tot_1lbrat, bid_link) Values "
            "('5', 'Multi', '', '', '0.50', 'BID0000000007')");
  d4close(t);
}

TEST_F(RecordConversion, VolumeRowsFollowTheSelectionAndTheTwoVolumes) {
  // The code given to the builder is the start of the field names: d1pkg reads d1pkgp for the
  // selection and d1pkg1 and d1pkg2 for the volumes.
  Data4 head = Make("head", {"d1pkgp:L", "d1pkg1:N:9", "d1pkg2:N:9", "d2ltrp:L", "d2ltr1:N:9", "d2ltr2:N:9",
                             "s1pkg1:N:9"});
  replace(head, "d1pkgp", "F");
  replace(head, "d2ltrp", "T");
  replace(head, "s1pkg1", "250");
  // Not selected and without volumes, so there is no row.
  EXPECT_EQ(BuildVolumeInsert("d1pkg", "Domestic Expedited Package", head, kLink), "");
  // Selection alone is enough; the blank volumes are written as 0.
  EXPECT_EQ(BuildVolumeInsert("d2ltr", "Domestic Express Letter", head, kLink),
            "Insert into BidVolumes (bid_link, service_d, primary, volume_1, volume_2) Values "
            "('BID0000000007', 'Domestic Express Letter', 1, 0, 0)");
  // A volume alone is enough too. The Head has neither s1pkgp nor s1pkg2, and both count as 0.
  EXPECT_EQ(BuildVolumeInsert("s1pkg", "U.S. Expedited O'Package", head, kLink),
            "Insert into BidVolumes (bid_link, service_d, primary, volume_1, volume_2) Values "
            "('BID0000000007', 'U.S. Expedited O''Package', 0, 250, 0)");
  EXPECT_EQ(BuildVolumeInsert("i9xxx", "absent", head, kLink), "");
  d4close(head);
}

TEST_F(RecordConversion, CubeRowsNeedALengthWidthHeightOrPackageCount) {
  Data4 head = Make("head", {"length_1:N:7:2", "width_1:N:7:2", "height_1:N:7:2", "no_pkgs_1:N:8", "cube_1:N:10:5",
                             "Tot_Cube1:N:12:4", "no_pkgs_2:N:8", "cube_2:N:10:5", "Tot_Cube2:N:12:4",
                             "length_12:N:7:2", "Tot_Cube12:N:12:4"});
  replace(head, "cube_1", "0.25");
  replace(head, "Tot_Cube1", "12.5");
  replace(head, "no_pkgs_2", "5");
  replace(head, "length_12", "2.5");
  replace(head, "Tot_Cube12", "0.0001");
  EXPECT_EQ(BuildCubeInsert(1, head, kLink), "") << "the cube fields are not tested";
  // The package count of 5 is enough by itself. Profile 2 has no length, width or height fields
  // here, and they are written as 0.
  EXPECT_EQ(BuildCubeInsert(2, head, kLink),
            "insert into BidCubes (bid_link, length, width, height, no_pkgs, cube, tot_cube) Values "
            "('BID0000000007', 0, 0, 0, 5, 0, 0)");
  // Profile 12 must read length_12, not length_1, and the total keeps its fourth decimal.
  EXPECT_EQ(BuildCubeInsert(12, head, kLink),
            "insert into BidCubes (bid_link, length, width, height, no_pkgs, cube, tot_cube) Values "
            "('BID0000000007', 2.5, 0, 0, 0, 0, 0.0001)");
  EXPECT_EQ(BuildCubeInsert(15, head, kLink), "") << "a profile the Head lacks";
  d4close(head);
}
