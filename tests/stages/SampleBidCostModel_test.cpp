// The cycle takes the sample bid from the move through the cost model, post-processing and
// grouping, with the stand-in cost-model program beside the executable.
#include <gtest/gtest.h>

#include "rater/BidStatusTable.h"
#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "testsupport/CostModelFixture.h"
#include "testsupport/Python.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"
#include "tools/SampleData.h"

namespace corvanta::test {
namespace {

using namespace bidtables;
using Lines = std::vector<std::string>;

// Runs one full cycle on the sample bid, then judges it by what it leaves behind: memo, day log,
// BidStatus stamps, output folders and the tables themselves. The tables are read twice, by the
// project's own reader and by dbfread in a Python child. At the end the three later stages are
// called directly on the same rated bid and their tables compared with the first ones. The engine
// has to be started and the bid placed in the receive folder before the cycle runs.
TEST(SampleBidCostModel, TheCycleCostsPostProcessesAndGroupsTheSampleBid) {
  TestCore c;
  ASSERT_TRUE(c.StartEngine());
  PutSampleBidInRecv(c);
  const std::string& bid = sample::kSampleBid;
  c->CostModelProgram = "ot2tulix";  // as the default settings file names it
  c->CostModelPassword = "tarnbelk";
  c->RunCycle();

  const Lines& memo = c.memo->Lines();
  // The export's two lines follow: the test's program folder has no database settings.
  ASSERT_GE(memo.size(), 5u);
  // Only the last five lines are compared, so the lines of the stages before the cost model may
  // change without failing this test.
  EXPECT_EQ(Lines(memo.end() - 5, memo.end()),
            (Lines{"'Ostrel'ing... - pb1001  Ok", "Post-Processing... - pb1001  Ok", "Grouping... - pb1001  Ok",
                   "ERROR... CANNOT CONNECT TO ORACLE!!!", "(Check the RAZERUZ.ini file?)"}));
  const std::string log = c.DayLog();
  // Searching from the move line skips the Ok lines of earlier stages. Each search starts where
  // the last one matched, so the lines must come in this order; if the move line is missing, the
  // position is npos and the first assertion fails.
  std::string::size_type at = log.find("Move to 'Rated'... - pb1001");
  for (const char* line : {" - 'Ostrel'ing... - pb1001\r\n", " - Ok\r\n", " - Post-Processing... - pb1001\r\n",
                           " - Ok\r\n", " - Grouping... - pb1001\r\n", " - Ok\r\n"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << log;
  }
  EXPECT_EQ(log.find("tarnbelk"), std::string::npos);
  const std::string stamp = "2012-03-21 14:02:09";
  EXPECT_EQ(c.BidStatusRows({bidstatus::kCostModel, bidstatus::kPost, bidstatus::kGroup}),
            (std::vector<Lines>{{stamp, stamp, stamp}}));

  // The whole listing is compared, so an extra file fails as surely as a missing one.
  EXPECT_EQ(FileSys::ListFiles(c->CostOutFolder), (Lines{"Vrin1.txt", "pb1001COST.dbf", "pb1001IMP.dbf", "testdde1.txt"}));
  EXPECT_EQ(FileSys::ListFiles(c->ResultsFolder),
            (Lines{"pb1001ResF.dbf", "pb1001ResH.dbf", "pb1001ResM.dbf", "pb1001Ship.dbf"}))
      << "no temporary index is left";
  EXPECT_EQ(TableRows(c->CostOutFolder + "pb1001COST.dbf", {"misc1"}).size(), 3u * 228u)
      << "three models for each of the 228 rated rows";

  // Other programs read every table these stages write, and the sums are not empty.
  int status = -1;
  const std::string out = RunPython(
      "import sys, dbfread\n"
      "cost, imp, resh, resm, resf, ship = [list(dbfread.DBF(p)) for p in sys.argv[1:]]\n"
      "print(len(cost), len(imp))\n"
      "for rows in (resh, resm, resf):\n"
      "  print(len(rows), sum(1 for r in rows if (r['EXPENSE'] or 0) > 0), round(sum(r['VOLUME'] or 0 for r in rows)))\n"
      "print(sum(r['TOT_SHIP'] for r in ship), sum(r['TOT_ZOVRAT'] for r in ship) > 0)\n",
      {c->CostOutFolder + "pb1001COST.dbf", c->CostOutFolder + "pb1001IMP.dbf", c->ResultsFolder + "pb1001ResH.dbf",
       c->ResultsFolder + "pb1001ResM.dbf", c->ResultsFolder + "pb1001ResF.dbf", c->ResultsFolder + "pb1001Ship.dbf"},
      status);
  EXPECT_EQ(status, 0) << out;
  // Cuts the output at each newline; text after the last newline would be dropped.
  const Lines printed = [&] {
    Lines l;
    for (std::size_t s = 0, e; (e = out.find('\n', s)) != std::string::npos; s = e + 1) l.push_back(out.substr(s, e - s));
    return l;
  }();
  ASSERT_EQ(printed.size(), 5u) << out;
  EXPECT_EQ(printed[0], "684 684");
  EXPECT_EQ(printed[1], printed[2]) << "the three models cost the same shipments";
  EXPECT_EQ(printed[1], printed[3]);
  EXPECT_EQ(printed[1].substr(0, 3), "36 ") << "the catalogue's rows: " << out;
  // The second number counts rows with an expense above zero. For "36 0 512" these two characters
  // are "0 ", while a count of 10 gives "10" and passes.
  EXPECT_NE(printed[1].substr(3, 2), "0 ") << out;
  EXPECT_EQ(printed[4].substr(printed[4].find(' ')), " True") << out;

  // The three stages again on the same rated bid give the same tables.
  auto snapshot = [&] {
    std::vector<std::vector<Lines>> all;
    all.push_back(TableRows(c->CostOutFolder + "pb1001COST.dbf", {"model_id", "misc1", "pu", "iis"}));
    for (const char* suffix : {"ResH", "ResM", "ResF"})
      all.push_back(TableRows(c->ResultsFolder + bid + suffix + ".dbf", {"svc_code", "market", "pickup", "volume", "expense"}));
    all.push_back(TableRows(c->ResultsFolder + "pb1001Ship.dbf", {"Zone", "Type", "tot_ship", "tot_wgt", "wgt_p_ship"}));
    return all;
  };
  // Taken before the stages run again, because they write to the same file names.
  const auto first = snapshot();
  c->RunCostModel(bid);
  c->PostProcessCosts(bid);
  c->GroupShipments(bid);
  EXPECT_EQ(snapshot(), first);
  EXPECT_EQ(ReadFile(c->CostOutFolder + "testdde1.txt").find("pb1001COST,,,,pb1001IMP\r\n") != std::string::npos, true);
}

}  // namespace
}  // namespace corvanta::test
