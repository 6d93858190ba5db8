// The export of a processed bid against the private MariaDB, read back with SQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "odbc/ODBC.h"
#include "rater/RaterCore.h"
#include "testsupport/ExportDb.h"
#include "testsupport/MariaDb.h"
#include "testsupport/ProcessedBid.h"
#include "testsupport/TestCore.h"
#include "tools/SampleBid.h"

namespace corvanta::test {
namespace {

using Lines = std::vector<std::string>;
const std::string kBid = "pb1001";
// The stamp expected in the status row's sql field. It is a fixed text, so the comparison holds
// only while the test core's time is fixed as well.
const std::string kStamp = "2012-03-21 14:02:09";
// The sample bid's received shipments; the processed bid adds two generated rows, one of
// them without a zone.
const int kReceived = static_cast<int>(sample::SampleShipments().size());
const std::string kExported = std::to_string(kReceived + 1);
// The last progress line of a Tail of n rows: rows 1, 15, 29, ...
std::string LastProgress(int rows) { return "Convert to SQL - pb1001 " + std::to_string((rows - 1) / 14 * 14 + 1); }

// Tests change the bid in memory, export it, and read the outcome in three places: the database,
// the core's own status table, and the memo with its day log.
class ConvertToSqlDb : public ExportDbTest {
 protected:
  void SetUp() override {
    ExportDbTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function only, so without this check
    // the set-up would go on with a database that is not ready.
    if (HasFatalFailure()) return;
    // Gives the bid its row in the core's status table. Tests then look there for the stamp and
    // link of a successful export, or for blanks after a failed one.
    c->AppendBidStatus(kBid);
  }

  // Writes the tables afresh from the bid in memory before each export. A test that deletes a
  // table file must therefore call ConvertToSql directly, or the file would come back.
  bool Export() {
    bid.Write(c->RatedFolder, c->ResultsFolder);
    return c->ConvertToSql(kBid);
  }
  // Reads over a connection of its own, not the export's, so it shows what was committed and not
  // what is still pending.
  Rows Query(const std::string& sql) { return QueryRows(*reader, sql); }
  std::string Count(const std::string& table) { return Value("select count(*) from " + table); }
  // Compares whole lines, so a part of a line is not found.
  bool MemoHas(const std::string& line) const {
    const Lines& lines = c.memo->Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  ProcessedBid bid{kBid};
};

TEST_F(ConvertToSqlDb, WritesEveryTableOfTheBidUnderOneLinkAndStampsIt) {
  ASSERT_TRUE(Export());
  // The link is "BID" followed by the sequence value padded with zeros, here the first value, 1.
  const std::string link = "BID0000000001";
  EXPECT_EQ(Query("select bid_link, local_bid, portf_bid, mult_only, m_o_b, postal, ssa_email, comp_name, "
                  "avg_cube, to_char(bid_date, 'YYYY-MM-DD'), region from BidHeader"),
            (Rows{{link, "PB1001", "1", "0", "1", "L5B 3C1", "dana.whitfield@example.com",
                   "Maplewood Outdoor Supply Inc.", "0.0283", "2012-03-20", ""}}));
  // The qualified name is needed: inside the fixture, plain Value is the member that runs a query,
  // and it hides the function that reads a cell of a table.
  EXPECT_EQ(Value("select sale_strat from BidHeader"), corvanta::test::Value(bid.head, 0, "sale_strat"));

  // The received shipments and the generated one with a zone; the one without stays out.
  EXPECT_EQ(Count("BidShipments where bid_link='" + link + "'"), kExported);
  EXPECT_EQ(Count("BidShipments where auto_gen=1"), "1");
  std::size_t johns = 0;
  while (johns < bid.tail.rows.size() && corvanta::test::Value(bid.tail, johns, "city") != "St. John's") ++johns;
  // If no row matches, johns equals the number of rows and must not be used as an index below.
  ASSERT_LT(johns, bid.tail.rows.size());
  // The pattern picks the generated row without its apostrophe having to be written in the SQL
  // text.
  EXPECT_EQ(Query("select market, svc_level, letter, svc_code, tot_pcs, tot_wgt, city, ctry_code, zone, "
                  "tot_charge, ship_ref from BidShipments where city like 'St.%'"),
            (Rows{{"D", "2", "1", "54", "1", "0.40", "St. John's", "CA", corvanta::test::Value(bid.tail, johns, "zone"),
                   corvanta::test::Value(bid.tail, johns, "tot_charge"), ""}}));
  // Tot_Cube agrees with length x width x height x packages, taken from cubic inches to cubic
  // metres: 12 x 10 x 8 x 5200 = 4,992,000 gives 81.8042. The other two rows both come to
  // 6,220,800 and so share one value.
  EXPECT_EQ(Query("select length, width, height, no_pkgs, Tot_Cube from BidCubes order by length"),
            (Rows{{"12.0000", "10.0000", "8.0000", "5200.0000", "81.8042"},
                  {"18.0000", "12.0000", "12.0000", "2400.0000", "101.9406"},
                  {"24.0000", "18.0000", "16.0000", "900.0000", "101.9406"}}));
  // Three services with costs in each model.
  EXPECT_EQ(Query("select HMF, count(*) from BidResults group by HMF order by HMF"),
            (Rows{{"F", "3"}, {"H", "3"}, {"M", "3"}}));
  EXPECT_EQ(Query("select service, pickup, gs, volume, expense, svc_code, letter, market, prod, margin "
                  "from BidResults where HMF='H' order by service"),
            (Rows{{"Expedited Pkg", "0.1000", "1.1000", "100.00", "6.6000", "67", "0", "D", "PKG", ""},
                  {"Express Noon Letter", "0.2000", "2.2000", "200.00", "13.2000", "1", "1", "D", "LTR", ""},
                  {"US Expedited Pkg", "0.3000", "3.3000", "300.00", "19.8000", "8", "0", "S", "PKG", ""}}));
  // Zone totals of zones 2, 7 and 303, then the zones of the three marginal services: 1-6 as
  // Multi and as Single, 301-306 as Letters, 7 already there.
  EXPECT_EQ(Query("select type, count(*) from BidShipZones group by type order by type"),
            (Rows{{"Letters", "6"}, {"Multi", "7"}, {"Pak/Package", "1"}, {"Single", "7"}}));
  // Only rows from the zone totals have tot_ship; those added for the marginal services leave it
  // null. Zone 2 occurs in both sources and still is one row, which is why Multi has seven rows
  // and not eight.
  EXPECT_EQ(Query("select zone, tot_ship, tot_crate, wgt_p_ship from BidShipZones where tot_ship is not null "
                  "and type='Multi' order by zone"),
            (Rows{{"2", "3.00", "61.2500", "13.5000"}, {"7", "3.00", "61.2500", "13.5000"}}));
  EXPECT_EQ(Count("BidStatus where bid_link='" + link + "' and created is not null"), "1");

  // MariaDB reads "primary" as a reserved word: the volume inserts fail, are logged, and
  // the export commits all the same.
  EXPECT_EQ(Count("BidVolumes"), "0");
  const std::string log = c.DayLog();
  EXPECT_NE(log.find("Insert into BidVolumes (bid_link, service_d, primary, volume_1, volume_2) Values "
                     "('BID0000000001', 'Domestic Expedited Package', 1, 5200, 4800)"),
            std::string::npos);
  EXPECT_NE(log.find("State:  42000"), std::string::npos);
  EXPECT_EQ(log.find(db.Password()), std::string::npos) << "the log never holds the login";

  // This is the core's own status table, not BidStatus in the database: a successful export leaves
  // its stamp and the link in it.
  EXPECT_EQ(c.BidStatusRows({"local_bid", "sql", "bid_link"}), (Rows{{"PB1001", kStamp, link}}));
  // Progress every 14 Tail rows (the skipped one counted), then the Ok.
  EXPECT_EQ(c.memo->Last(), LastProgress(kReceived + 2) + "  Ok");
  EXPECT_FALSE(MemoHas("NOT Converted to SQL! - pb1001"));
  // The shared connection pointer is cleared when the export ends, so the next export has to
  // connect for itself.
  EXPECT_EQ(GlobalODBC, nullptr);
}

// The bid is found again by its local_bid, keeps its link, and has its old rows replaced under
// that link.
TEST_F(ConvertToSqlDb, AnotherExportOfTheBidReusesItsLinkAndReplacesItsRows) {
  ASSERT_TRUE(Export());
  // One cost row starts with this bid's link and the other with a foreign link. The export has to
  // remove the first and leave the second.
  ASSERT_TRUE(db.Admin("insert into BidAdjCost (cost_link, adj_cost) values ('BID0000000001-D1', 2), "
                       "('BID0000000099-D1', 3)"));
  corvanta::test::Value(bid.head, 0, "comp_name") = "Maplewood Outdoor Ltd.";
  // The last two rows are the generated ones, so only the received shipments remain. The smaller
  // count afterwards proves that old rows were removed and not merely added to.
  bid.tail.rows.pop_back();
  bid.tail.rows.pop_back();
  ASSERT_TRUE(Export());
  EXPECT_EQ(Query("select bid_link, comp_name from BidHeader"), (Rows{{"BID0000000001", "Maplewood Outdoor Ltd."}}));
  EXPECT_EQ(Count("BidShipments"), std::to_string(kReceived));
  EXPECT_EQ(Count("BidResults"), "9");
  EXPECT_EQ(Count("BidShipZones"), "21");
  EXPECT_EQ(Count("BidCubes"), "3");
  EXPECT_EQ(Query("select cost_link from BidAdjCost"), (Rows{{"BID0000000099-D1"}}));
  // BidStatus in the database is not replaced like the other tables: each successful export adds a
  // row, while the core's own table keeps one row for the bid.
  EXPECT_EQ(Count("BidStatus where bid_link='BID0000000001'"), "2");
  EXPECT_EQ(c.BidStatusRows({"bid_link"}), (Rows{{"BID0000000001"}}));

  // Without its zone totals and its future results, the old zone rows stay and no F rows come.
  std::filesystem::remove(c->ResultsFolder + kBid + "Ship.dbf");
  std::filesystem::remove(c->ResultsFolder + kBid + "ResF.dbf");
  ASSERT_TRUE(c->ConvertToSql(kBid));
  // 21 is the sum of the first export's zone rows: 6 Letters, 7 Multi, 1 Pak/Package and 7 Single.
  EXPECT_EQ(Count("BidShipZones"), "21");
  EXPECT_EQ(Query("select HMF, count(*) from BidResults group by HMF order by HMF"), (Rows{{"H", "3"}, {"M", "3"}}));
  EXPECT_NE(c.DayLog().find("ERROR Opening: " + c->ResultsFolder + kBid + "ResF"), std::string::npos);
}

// The sequence gives 1 and 2, which other headers hold already, so the export goes on to 3.
TEST_F(ConvertToSqlDb, ANewBidTakesTheNextSequenceValueThatNoHeaderUses) {
  ASSERT_TRUE(db.Admin("insert into BidHeader (bid_link, local_bid) values ('BID0000000001', 'OTHER'), "
                       "('BID0000000002', 'OTHER2')"));
  ASSERT_TRUE(Export());
  EXPECT_EQ(Value("select bid_link from BidHeader where local_bid='PB1001'"), "BID0000000003");
  EXPECT_EQ(c.BidStatusRows({"bid_link"}), (Rows{{"BID0000000003"}}));
}

TEST_F(ConvertToSqlDb, ASequenceThatGivesNoFreeLinkWritesNothing) {
  struct Case {
    const char* name;
    const char* sql;
  };
  const Case cases[] = {
      {"no sequence", "drop sequence bid_sequence"},
      // 1, 2, 1: both taken, and the third value was given before.
      {"a cycling sequence", "drop sequence bid_sequence; create sequence bid_sequence start with 1 minvalue 1 "
                             "maxvalue 2 cycle nocache; insert into BidHeader (bid_link) values ('BID0000000001'), "
                             "('BID0000000002')"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case spoils its own database, and the settings file is rewritten to point the core at
    // it. The fixture's reader still looks at the other database, so the checks below need a
    // connection of their own.
    TestDatabase fresh;
    ASSERT_TRUE(fresh.Admin(k.sql));
    WriteOdbcSettings(c.folder.path(), fresh);
    EXPECT_FALSE(Export());
    EXPECT_TRUE(MemoHas("ERROR... No bid link from bid_sequence, nothing written"));
    EXPECT_EQ(c.memo->Last(), "NOT Converted to SQL! - pb1001");
    auto check = fresh.Connect(false);
    // Narrowed to this bid, because the second case inserts two headers itself.
    EXPECT_EQ(QueryValue(*check, "select count(*) from BidHeader where local_bid='PB1001'"), "0");
    EXPECT_EQ(QueryValue(*check, "select count(*) from BidStatus"), "0");
  }
}

TEST_F(ConvertToSqlDb, TextsWithQuotesBackslashesAndSqlWordsAreStoredAsGiven) {
  const std::string local = "A'); drop table B--\\";
  const std::string city = "O'Hare' or 'x'='x";
  const std::string path = "C:\\new\\'table\\";
  corvanta::test::Value(bid.head, 0, "local_bid") = local;
  corvanta::test::Value(bid.tail, 0, "city") = city;
  corvanta::test::Value(bid.tail, 1, "city") = path;
  ASSERT_TRUE(db.Admin("insert into BidHeader (bid_link, local_bid) values ('BID0000000077', 'OTHER')"));
  ASSERT_TRUE(Export());
  // The second export shows that the name is quoted correctly in the search as well as in the
  // insert. A failed search would add a header under a new link, and three rows would come back
  // instead of two.
  ASSERT_TRUE(Export()) << "the look-up by local_bid finds the first export";
  EXPECT_EQ(Query("select local_bid from BidHeader order by bid_link"), (Rows{{local}, {"OTHER"}}));
  // The row is picked by service code and weight, so the query does not depend on the quoting
  // under test.
  EXPECT_EQ(Value("select city from BidShipments where svc_code=67 and tot_wgt=24.5 and auto_gen=0"), city);
  EXPECT_EQ(Value("select city from BidShipments where svc_code=67 and tot_wgt=6.2 and auto_gen=0"), path);
}

// The statement text is zero-terminated for the driver: a NUL inside a value goes as a blank
// rather than end the statement.
TEST_F(ConvertToSqlDb, ANulByteInATextGoesAsABlank) {
  // The length has to be given, since a string built from the bare literal would end at the NUL: 5
  // + 1 + 4 = 10 characters.
  corvanta::test::Value(bid.head, 0, "comp_name") = std::string("Maple\0wood", 10);
  corvanta::test::Value(bid.tail, 0, "city") = std::string("St\0John's", 10);
  ASSERT_TRUE(Export());
  EXPECT_EQ(Value("select comp_name from BidHeader"), "Maple wood");
  EXPECT_EQ(Count("BidShipments"), kExported) << "no shipment is lost";
  EXPECT_EQ(Count("BidShipments where city='St John''s'"), "1");
}

TEST_F(ConvertToSqlDb, TheSalesStrategyIsCutAt1024Characters) {
  for (std::size_t length : {1024u, 1025u}) {
    SCOPED_TRACE(length);
    std::string text(length, 'a');
    // Index 1023 is the 1024th character, the last one kept. Both lengths therefore store 1023
    // times "a" and then "z": a cut one place too early would lose the "z", one too late would add
    // an "a".
    text[1023] = 'z';
    corvanta::test::Value(bid.head, 0, "sale_strat") = text;
    ASSERT_TRUE(Export());
    EXPECT_EQ(Value("select sale_strat from BidHeader"), std::string(1023, 'a') + "z");
  }
}

TEST_F(ConvertToSqlDb, ShipmentInsertsThatFailThreeTimesInARowRollTheBidBack) {
  // A market of three letters does not fit the database's column: that row's insert fails.
  bid.tail.def.fields[0].len = 3;
  // Takes row numbers counted from 1, as the error lines show them. It first cuts every market
  // back to one letter, so rows marked by an earlier call no longer fail.
  const auto failAt = [&](std::initializer_list<int> rows) {
    for (auto& row : bid.tail.rows) row[0] = row[0].substr(0, 1);
    for (int row : rows) bid.tail.rows[static_cast<std::size_t>(row - 1)][0] = "XXX";
  };
  // Rows 3 and 4 fail, row 5 goes in and ends the run, and row 9 fails alone. Three failures in
  // all, but not three in a row, so the bid is still exported.
  failAt({3, 4, 9});
  ASSERT_TRUE(Export());
  const std::string log = c.DayLog();
  for (int row : {3, 4, 9})
    EXPECT_NE(log.find("Error Adding to BidShipments " + std::to_string(row) + "\r\n"), std::string::npos) << row;
  // Row 15's progress line takes the place of row 9's error line in the memo.
  const Lines& lines = c.memo->Lines();
  EXPECT_EQ(Lines(lines.end() - 4, lines.end()),
            (Lines{"Convert to SQL - pb1001 1", "Error Adding to BidShipments 3", "Error Adding to BidShipments 4",
                   LastProgress(kReceived + 2) + "  Ok"}));
  // Of the received rows plus one generated row, three failed: kReceived + 1 - 3.
  EXPECT_EQ(Count("BidShipments"), std::to_string(kReceived - 2));

  // Separates the second export's lines from the first one's, as both use the same wording.
  c.memo->Add("marker");
  // Now the failures are consecutive. The third one brings the "Too many Errors" line in place of
  // its own error line, and the export ends there.
  failAt({3, 4, 5});
  EXPECT_FALSE(Export());
  EXPECT_EQ(Lines(std::find(lines.begin(), lines.end(), "marker"), lines.end()),
            (Lines{"marker", "Convert to SQL - pb1001 1", "Error Adding to BidShipments 3",
                   "Error Adding to BidShipments 4", "Too many Errors Adding to BidShipments, aborting bid",
                   "NOT Converted to SQL! - pb1001"}));
  // The first export's rows stand as they were, the new header included.
  EXPECT_EQ(Count("BidShipments"), std::to_string(kReceived - 2));
  // Still only the first export's row, so the second export left nothing behind.
  EXPECT_EQ(Count("BidStatus"), "1");
}

TEST_F(ConvertToSqlDb, WithoutAConnectionOnlyTheTwoLinesAreWritten) {
  // The first text names a data source that does not exist; the second leaves out both the section
  // heading and the name. The outcome must be the same.
  for (const char* settings : {"[ODBC Parameters]\r\nDNS Name=nosuchsource\r\n", ""}) {
    SCOPED_TRACE(settings);
    WriteFile(c.folder / "RAZERUZ.ini", std::string(settings) + "User Name=" + db.User() + "\r\nPassword=wrong\r\n");
    c.memo->Add("before");
    EXPECT_FALSE(Export());
    const Lines& lines = c.memo->Lines();
    // Exactly two lines follow "before": a failed connection does not add the "NOT Converted" line
    // that other failures end with.
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
              (Lines{"before", "ERROR... CANNOT CONNECT TO ORACLE!!!", "(Check the RAZERUZ.ini file?)"}));
  }
  EXPECT_EQ(c.BidStatusRows({"sql", "bid_link"}), (Rows{{"", ""}}));
  EXPECT_EQ(GlobalODBC, nullptr);
}

TEST_F(ConvertToSqlDb, WithoutItsHeadTheBidIsNotConverted) {
  bid.Write(c->RatedFolder, c->ResultsFolder);
  // Removed after the write, and followed by a direct call to ConvertToSql, because Export() would
  // write the file again.
  std::filesystem::remove(c->RatedFolder + kBid + "Head.dbf");
  EXPECT_FALSE(c->ConvertToSql(kBid));
  EXPECT_EQ(c.memo->Lines().back(), "NOT Converted to SQL! - pb1001");
  EXPECT_NE(c.DayLog().find("ERROR Opening: " + c->RatedFolder + kBid + "Head"), std::string::npos);
  EXPECT_EQ(Count("BidHeader"), "0");
}

// The exception is thrown from the core's message pump while shipments are being inserted. It must
// reach the caller, with the transaction undone and the connection released on the way.
TEST_F(ConvertToSqlDb, AnErrorInTheMiddleRollsTheWholeBidBack) {
  // Limits the throw to one time, so the second export at the end can run through with the same
  // pump.
  bool raised = false;
  c.pump = [&] {
    if (!raised && ProgressPast(c.memo->Last(), kBid, 15)) {
      raised = true;
      throw std::runtime_error("a window handler failed");
    }
  };
  EXPECT_THROW(Export(), std::runtime_error);
  EXPECT_EQ(GlobalODBC, nullptr);
  for (const char* table : {"BidHeader", "BidShipments", "BidCubes", "BidStatus"}) EXPECT_EQ(Count(table), "0") << table;
  EXPECT_EQ(c.BidStatusRows({"sql"}), (Rows{{""}}));
  // The next export connects afresh.
  EXPECT_TRUE(c->ConvertToSql(kBid));
  EXPECT_EQ(Count("BidShipments"), kExported);
}

TEST_F(ConvertToSqlDb, AConnectionKilledInTheMiddleCommitsNothing) {
  bool killed = false;
  c.pump = [&] {
    if (!killed && ProgressPast(c.memo->Last(), kBid, 15)) {
      killed = true;
      // Lists the connections to the test's database except the reader's own, which has to survive
      // for the checks that follow.
      const Rows ids = QueryRows(*reader, "select id from information_schema.processlist where db='" + db.Name() +
                                              "' and id <> connection_id()");
      for (const auto& id : ids) db.Admin("kill connection " + id[0]);
    }
  };
  // Unlike an exception from the pump, a lost connection is handled inside the export and comes
  // back as false.
  EXPECT_FALSE(Export());
  EXPECT_TRUE(killed);
  // The first statement on the dead link ends the export; a lost link is not tried again.
  const Lines& lines = c.memo->Lines();
  // The checks below reach back to the third line from the end, so at least three must exist.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(ProgressPast(lines.end()[-3], kBid, 15)) << lines.end()[-3];
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
            (Lines{"Connection to the database lost", "NOT Converted to SQL! - pb1001"}));
  const std::string log = c.DayLog();
  // 08S01 is the ODBC state for a communication link failure, which is what sets this apart from a
  // statement the server rejects.
  EXPECT_NE(log.find(". State:  08S01"), std::string::npos) << log;
  // The first and the last place of the start line are the same, so the export was not started a
  // second time.
  EXPECT_EQ(log.find("Converting to SQL... - pb1001"), log.rfind("Converting to SQL... - pb1001"));
  for (const char* table : {"BidHeader", "BidShipments", "BidCubes", "BidStatus"}) EXPECT_EQ(Count(table), "0") << table;
  c.pump = nullptr;
  EXPECT_TRUE(c->ConvertToSql(kBid));
  EXPECT_EQ(Count("BidShipments"), kExported);
}

TEST_F(ConvertToSqlDb, ATailWithoutAutoGenExportsEveryRowAndAnEmptyOneNone) {
  auto& fields = bid.tail.def.fields;
  const auto at = std::find_if(fields.begin(), fields.end(), [](const auto& f) { return f.name == "auto_gen"; });
  ASSERT_NE(at, fields.end());
  // Taken before the erase, which makes the iterator unusable. The value at this position is then
  // removed from every row, to keep values and fields in step.
  const auto index = at - fields.begin();
  fields.erase(at);
  for (auto& row : bid.tail.rows) row.erase(row.begin() + index);
  ASSERT_TRUE(Export());
  // With no auto_gen field, no row can be recognised as generated, so the one without a zone is no
  // longer left out: the received rows plus both generated ones.
  EXPECT_EQ(Count("BidShipments"), std::to_string(kReceived + 2)) << "the row without a zone goes too";
  EXPECT_EQ(Count("BidShipments where auto_gen is null"), std::to_string(kReceived + 2));

  // An empty Tail is a valid export: it succeeds, removes the shipments of the export before it,
  // and adds its own BidStatus row, the second.
  bid.tail.rows.clear();
  ASSERT_TRUE(Export());
  EXPECT_EQ(Count("BidShipments"), "0");
  EXPECT_EQ(Count("BidStatus"), "2");
}

TEST_F(ConvertToSqlDb, ACommitThatFailsIsAFailedExport) {
  // The connection goes once the shipments are in: the statements after them fail and so
  // does the commit, although the header and every shipment went through.
  const std::string totals = "Opened: " + c->ResultsFolder + kBid + "Ship.dbf";
  bool killed = false;
  c.pump = [&] {
    // The pump runs many times during an export: this returns until the line shows up, and again
    // once the connection has been killed.
    if (killed || c.DayLog().find(totals) == std::string::npos) return;
    killed = true;
    for (const auto& id : QueryRows(*reader, "select id from information_schema.processlist where db='" + db.Name() +
                                                 "' and id <> connection_id()"))
      db.Admin("kill connection " + id[0]);
  };
  EXPECT_FALSE(Export());
  EXPECT_TRUE(killed);
  // Shows that the export did not end through the count of failed shipments but at a later step.
  EXPECT_FALSE(MemoHas("Too many Errors Adding to BidShipments, aborting bid"));
  EXPECT_EQ(c.memo->Last(), "NOT Converted to SQL! - pb1001");
  // The core's own table is stamped only for an export that was committed, so both fields stay
  // blank here.
  EXPECT_EQ(c.BidStatusRows({"sql", "bid_link"}), (Rows{{"", ""}}));
  for (const char* table : {"BidHeader", "BidShipments", "BidStatus"}) EXPECT_EQ(Count(table), "0") << table;
}

}  // namespace
}  // namespace corvanta::test
