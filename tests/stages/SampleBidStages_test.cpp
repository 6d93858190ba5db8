// The cycle takes the sample bid through expansion, rating and the move, on the core with the
// stand-in rating engine: the rated tables, the stamps, the memo and the day log.
#include <gtest/gtest.h>

#include <set>

#include "rater/BidStatusTable.h"
#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "support/OpenedTable.h"
#include "support/Util.h"
#include "testsupport/CostModelFixture.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"
#include "tools/SampleData.h"

namespace corvanta::test {
namespace {

using namespace bidtables;
using Lines = std::vector<std::string>;

// Follows the sample bid through expansion, rating and the move, and checks the files, the rated
// Tail row by row, the stamps, the memo and the day log. The row checks read fields as text
// through this helper wherever the stored form matters, such as "0.00" for a charge. Received rows
// come first in the Tail and generated ones after them, so the row number alone tells which kind a
// row must be. The cycle goes on past the move, which is why the memo also holds lines of later
// stages.
std::string Text(Data4 t, const char* field) {
  std::string v;
  fetch(t, field, v);
  return v;
}

TEST(SampleBidStages, TheCycleExpandsRatesAndMovesTheSampleBid) {
  TestCore c;
  ASSERT_TRUE(c.StartEngine());
  PutSampleBidInRecv(c);
  const std::string& bid = sample::kSampleBid;
  c->RunCycle();

  EXPECT_TRUE(FileSys::ListFiles(c->RecvFolder).empty());
  EXPECT_EQ(FileSys::ListFiles(c->RatedFolder),
            (Lines{bid + kHeadDbf, bid + kHeadFpt, bid + kHeadTxt, bid + kTailDbf}));
  const std::string strategy = ReadFile(BidFile(c->RatedFolder, bid, kHeadTxt));
  EXPECT_EQ(strategy.substr(0, 19), "Keep the account ag");
  EXPECT_EQ(strategy.substr(strategy.size() - 11), "to match.\r\n");

  // 41 received rows, then the generated ones (tools/README.md counts them per market).
  TOpenedTable tail(mOpen(c->DbfSession, BidFile(c->RatedFolder, bid, kTail), ""));
  ASSERT_TRUE(tail);
  // The local variable named tail does not get in the way of tail::auto_gen below: a name before
  // :: is looked up only among namespaces, types and templates.
  const Data4 t = tail.get();
  EXPECT_EQ(d4recCount(t), 41 + 187);
  std::set<std::string> generatedMarkets;
  int row = 0;
  int unknownCountry = 0;
  for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) {
    ++row;
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(tfetch(t, tail::auto_gen), row > 41);
    if (row > 41) generatedMarkets.insert(Text(t, tail::market));
    if (Text(t, tail::ctry_code) == "SE") {
      // A country that Country lacks never reaches the engine: zeros.
      ++unknownCountry;
      // Three texts joined: "0.00" for the charge, "0.00" for the total and "0" for the zone. The
      // continue then keeps such a row from the checks for positive values.
      EXPECT_EQ(Text(t, tail::charge) + Text(t, tail::tot_charge) + Text(t, tail::zone), "0.000.000");
      continue;
    }
    EXPECT_GT(dfetch(t, tail::charge), 0.0);
    // The total equals the bare charge although addcharge is above zero, so neither addcharge nor
    // the 3.0 of the K0A 1L0 rows is part of it.
    EXPECT_DOUBLE_EQ(dfetch(t, tail::tot_charge), dfetch(t, tail::charge));
    EXPECT_GT(dfetch(t, tail::addcharge), 0.0);
    EXPECT_GT(ifetch(t, tail::zone), 0);
    EXPECT_DOUBLE_EQ(dfetch(t, tail::xAreachg), Text(t, tail::postal) == "K0A 1L0" ? 3.0 : 0.0);
  }
  EXPECT_EQ(unknownCountry, 12) << "the received row and its 11 copies";
  EXPECT_EQ(generatedMarkets, (std::set<std::string>{"D", "S", "I"}));

  const std::string stamp = "2012-03-21 14:02:09";
  EXPECT_EQ(c.BidStatusRows({bidstatus::kBid, bidstatus::kExpand, bidstatus::kRate, bidstatus::kMove}),
            (std::vector<Lines>{{"PB1001", stamp, stamp, stamp}}));
  // The complete memo is compared. A cost model that cannot run does not end the cycle: grouping
  // still reports Ok and the export is still tried.
  EXPECT_EQ(c.memo->Lines(), (Lines{"----------------------------", "Found 1 Files:", "pb1001",
                                    "Expanding... - pb1001  Ok", "Rating... - pb1001 225  Ok",
                                    "Move to 'Rated'... - pb1001  Ok",
                                    // The core's default cost-model program is not here (no settings file read).
                                    "'Ostrel'ing... - pb1001", "NOT 'Ostrel'ed! - pb1001", "NOT Post-Processed! - pb1001",
                                    "Grouping... - pb1001  Ok", "ERROR... CANNOT CONNECT TO ORACLE!!!",
                                    "(Check the RAZERUZ.ini file?)"}));
  const std::string log = c.DayLog();
  std::string::size_type at = 0;
  for (const char* line : {" - Expanding... - pb1001\r\n", " - Ok\r\n", " - Rating... - pb1001\r\n", " - Ok\r\n",
                           " - Move to 'Rated'... - pb1001\r\n", " - Ok\r\n"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << log;
  }
  // The log's own rating line ends right after the bid name, so the trailing space here would
  // match only a progress line such as "pb1001 225".
  EXPECT_EQ(log.find("Rating... - pb1001 "), std::string::npos) << "progress lines go to the memo only";
  EXPECT_TRUE(c.dialogs->Calls().empty());
}

}  // namespace
}  // namespace corvanta::test
