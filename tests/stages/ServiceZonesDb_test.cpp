// The zones of the marginal services, added to a bid's shipment zones in the database.
#include <gtest/gtest.h>

#include "odbc/ODBCStatement.h"
#include "rater/RaterCore.h"
#include "testsupport/ExportDb.h"
#include "testsupport/MariaDb.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {
namespace {

class ServiceZonesDb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db.Admin(
        "insert into BidServices (service, type, zone) values ('Alpha Pkg', 'MULTI', '2-3'), "
        "('Beta Letter', 'Letters', '5-5,7-7'), ('O''Brien Pak', 'Pak/Package', '9-9'), ('Gamma', 'Multi', '4-4');"
        "insert into BidResults (bid_link, HMF, service) values ('BID0000000001', 'M', 'alpha pkg'), "
        "('BID0000000001', 'M', 'Alpha Pkg'), ('BID0000000001', 'M', 'Beta Letter'), "
        "('BID0000000001', 'M', 'O''Brien Pak'), ('BID0000000001', 'M', 'Unknown'), "
        "('BID0000000001', 'H', 'Gamma'), ('BID0000000002', 'M', 'Alpha Pkg');"
        "insert into BidShipZones (bid_link, zone, type) values ('BID0000000001', 2, 'MULTI'), "
        "('BID0000000003', 3, 'MULTI')"));
    odbc = db.Connect(false);
  }

  Rows Zones(const std::string& link) {
    return QueryRows(*odbc, "select zone, type from BidShipZones where bid_link='" + link + "' order by type, zone");
  }

  TestDatabase db;
  TestCore c;
  std::unique_ptr<TODBC> odbc;
};

TEST_F(ServiceZonesDb, EachMarginalServiceGetsItsZonesOnceAndMultiAgainAsSingle) {
  TODBCStatement lookup(*odbc, true, false), writer(*odbc, false, false);
  c->AddServiceZones("BID0000000001", false, lookup, writer);
  // Zone 2 of MULTI was there; the second Alpha row, the unknown service and the H row add
  // nothing; MULTI is "multi" in any case and comes again as Single.
  EXPECT_EQ(Zones("BID0000000001"), (Rows{{"5", "Letters"}, {"7", "Letters"}, {"2", "MULTI"}, {"3", "MULTI"},
                                          {"9", "Pak/Package"}, {"2", "Single"}, {"3", "Single"}}));
  EXPECT_EQ(Zones("BID0000000003"), (Rows{{"3", "MULTI"}})) << "another link's rows are not looked at";

  c->AddServiceZones("BID0000000002", true, lookup, writer);
  EXPECT_EQ(Zones("BID0000000002"), (Rows{{"2", "MULTI"}, {"3", "MULTI"}})) << "multi-piece only: no Single";
}

TEST_F(ServiceZonesDb, NoMarginalRowsAddNothing) {
  TODBCStatement lookup(*odbc, true, false), writer(*odbc, false, false);
  c->AddServiceZones("BID0000000009", false, lookup, writer);
  c->AddServiceZones("x' or 'a'='a", false, lookup, writer);
  EXPECT_EQ(QueryValue(*odbc, "select count(*) from BidShipZones"), "2");
}

}  // namespace
}  // namespace corvanta::test
