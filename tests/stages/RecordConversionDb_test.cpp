/*
 * Runs statements built from DBF records against a test database and reads the rows back, so that
 * column matching, quoting and dates are judged by what the database stores. The usual path
 * creates a DBF table, positions it on a record, turns that record into an insert with DBFtoSQL,
 * executes it through a second statement and queries the result. The column list starts empty, is
 * read from the dictionary through the lookup statement and is then reused for later records. The
 * last test compares the seeded service rows with the sample catalogue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "odbc/ODBCStatement.h"
#include "stages/RecordConversion.h"
#include "stages/ZoneRanges.h"
#include "support/CodeBase.h"
#include "support/Util.h"
#include "testsupport/DbfBytes.h"
#include "testsupport/DbfSession.h"
#include "testsupport/ExportDb.h"
#include "testsupport/MariaDb.h"
#include "tools/ServiceCatalogue.h"

using namespace corvanta;
using namespace corvanta::test;

namespace {

constexpr const char* kLink = "BID0000000042";

class RecordConversionDb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    odbc = db.Connect(false);
    ASSERT_TRUE(odbc->Connected());
  }

  // Members are destroyed in reverse order, so the connection declared below goes before the
  // database it was opened from.
  TestDatabase db;
  std::unique_ptr<TODBC> odbc;
  DbfSession s;
  TMessagePump pump = [] {};
};

}  // namespace

TEST_F(RecordConversionDb, ColumnListsComeFromTheDictionaryInColumnOrder) {
  TODBCStatement lookup(*odbc, true, false);
  // The old entry shows that the list is replaced, not added to.
  TColumnList columns = {"STALE"};
  // Blanks around the name and its letter case make no difference: this still finds BidResults.
  GetTableColumns("  bidresults ", columns, lookup);
  const TColumnList expected = {"BID_LINK", "HMF", "SERVICE", "PICKUP", "L_SORT", "C_SORT", "GR_FEED",
                                "RAMP", "AIRFD", "BRKGE", "PD", "DL", "NOP", "GS", "VOLUME", "EXPENSE",
                                "SVC_CODE", "LETTER", "MARKET", "PROD", "MARGIN"};
  EXPECT_EQ(columns, expected);
  GetTableColumns("NoSuchTable", columns, lookup);
  EXPECT_TRUE(columns.empty());
  GetTableColumns("x' or '1'='1", columns, lookup);
  EXPECT_TRUE(columns.empty()) << "the name is a quoted literal";
}

TEST_F(RecordConversionDb, ATailRowLandsInTheColumnsBothHave) {
  FieldList fields({"shipped:D", "letter:L", "auto_gen:L", "market:C:1", "svc_code:N:3", "tot_wgt:N:10:2",
                    "city:C:40", "charge:N:12:2", "zone:N:4", "not_in_db:C:10"});
  Data4 t = d4create(s.handle(), (s / "tail").c_str(), fields.get(), nullptr);
  ASSERT_NE(t, 0u);
  // An undoubled quote would end the literal here; reading the same text back below shows that it
  // was stored as data.
  const std::string city = "O'Hare'); delete from BidShipments; --";
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(d4appendBlank(t), kDbOk);
    replace(t, "shipped", "20120320");
    replace(t, "letter", "T");
    replace(t, "auto_gen", "F");
    replace(t, "market", "D");
    replace(t, "svc_code", "67");
    replace(t, "tot_wgt", "12.5");
    replace(t, "city", city);
    replace(t, "zone", "5");
    replace(t, "not_in_db", "dropped");
  }

  TODBCStatement lookup(*odbc, true, false), writer(*odbc, false, false);
  // The list and the builder outlive the first record, so the second insert also shows that no
  // field is carried over.
  TColumnList columns;
  TSql builder(dkOracle);
  for (int r = 1; r <= 2; ++r) {
    ASSERT_EQ(d4go(t, r), kDbOk);
    const std::string sql = DBFtoSQL(t, "BidShipments", kLink, columns, builder, lookup, false, pump);
    EXPECT_TRUE(writer.DoSQL(sql)) << sql;
  }
  d4close(t);
  // BidShipments has no column shipped or not_in_db, and the Tail no ship_ref.
  const Rows rows = QueryRows(*odbc, "select bid_link, letter, auto_gen, market, svc_code, tot_wgt, city, "
                                     "charge, zone from BidShipments order by zone");
  ASSERT_EQ(rows.size(), 2u);
  // T and F arrive as 1 and 0, 12.5 gains its second decimal, and the charge that was never filled
  // reads back empty.
  EXPECT_EQ(rows[0], (std::vector<std::string>{kLink, "1", "0", "D", "67", "12.50", city, "", "5"}));
  EXPECT_EQ(QueryValue(*odbc, "select count(*) from BidShipments where ship_ref is null"), "2");
}

TEST_F(RecordConversionDb, DatesGoByEitherFormat) {
  FieldList fields({"bid_date:D", "local_bid:C:20"});
  Data4 t = d4create(s.handle(), (s / "head").c_str(), fields.get(), nullptr);
  ASSERT_NE(t, 0u);
  for (const char* local : {"A", "B", "C"}) {
    ASSERT_EQ(d4appendBlank(t), kDbOk);
    replace(t, "local_bid", local);
  }
  ASSERT_EQ(d4go(t, 1), kDbOk);
  replace(t, "bid_date", "20120320");
  d4close(t);
  // Offset 1 skips the deletion mark that opens a DBF record, so the eight characters fill
  // bid_date. The table is closed first and reopened afterwards so that the changed bytes are read
  // from the file.
  PokeRecordBytes(s / "head.dbf", 2, 1, "03/15/12");
  t = mOpen(s.handle(), s / "head", "");
  ASSERT_NE(t, 0u);

  TODBCStatement lookup(*odbc, true, false), writer(*odbc, false, false);
  TColumnList columns;
  TSql builder(dkOracle);
  for (int r = 1; r <= 3; ++r) {
    ASSERT_EQ(d4go(t, r), kDbOk);
    const std::string link = "BID000000000" + std::to_string(r);
    EXPECT_TRUE(writer.DoSQL(DBFtoSQL(t, "BidHeader", link, columns, builder, lookup, false, pump)));
  }
  d4close(t);
  const Rows rows = QueryRows(*odbc, "select local_bid, to_char(bid_date, 'YYYY-MM-DD') from BidHeader order by local_bid");
  // Row A holds 20120320, row B holds 03/15/12, and row C has a blank date that comes back empty.
  EXPECT_EQ(rows, (Rows{{"A", "2012-03-20"}, {"B", "2012-03-15"}, {"C", ""}}));
}

TEST_F(RecordConversionDb, TheServiceRowsMatchTheSampleCatalogue) {
  ASSERT_TRUE(LoadBidServices(db));
  std::set<std::string> catalogue;
  for (const sample::Service& service : sample::Catalogue()) catalogue.insert(service.name);
  std::set<std::string> seeded;
  for (const auto& row : QueryRows(*odbc, "select service, type, zone from BidServices")) {
    EXPECT_TRUE(seeded.insert(row[0]).second) << "twice: " << row[0];
    std::vector<std::string> zones;
    ExpandZoneRanges(row[2], zones);
    EXPECT_FALSE(zones.empty()) << row[0] << ": " << row[2];
    EXPECT_FALSE(row[1].empty()) << row[0];
  }
  // Comparing whole sets catches a missing service as well as an extra one; duplicates were caught
  // at the insert above.
  EXPECT_EQ(seeded, catalogue);
}
