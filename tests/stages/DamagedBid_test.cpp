// Damaged bid tables: each stage gives its failure line, no stamp, and leaves the tables as
// they came; a copy never carries an empty memo in place of one that could not be read.
#include <gtest/gtest.h>

#include "rater/BidStatusTable.h"
#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "support/OpenedTable.h"
#include "support/Util.h"
#include "testsupport/DbfBytes.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/Python.h"
#include "testsupport/StageBid.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {
namespace {

using namespace bidtables;
using Lines = std::vector<std::string>;

const std::string kBid = "d1";

// A portfolio bid selecting D level 1 packages of the sample catalogue; its Tail has a memo
// field, "notes".
void WriteBid(TestCore& c, const std::string& strategy = "Plan") {
  // Only the level 1 service is selected, which leaves level 0 free for the expansion to fill with
  // copies.
  HeadSpec head;
  head.selected = {"d1pkg"};
  head.strategy = strategy;
  sample::Table tail = TailTable(kBid, {{'D', 1, false, 67, 1, 1.0, "Expedited Pkg"},
                                        {'D', 1, false, 67, 2, 3.0, "Expedited Pkg"}});
  // The field is added after the table is built, so each row needs a value pushed at its end to
  // keep values and fields in step.
  tail.def.fields.push_back({"notes", 'M', 10});
  tail.rows[0].push_back("Call ahead");
  tail.rows[1].push_back(std::string(3000, 'n'));
  WriteTables(c->RecvFolder, {HeadTable(kBid, {{"d0pkg", "Ground Pkg", 'D', 0, false, 20},
                                               {"d1pkg", "Expedited Pkg", 'D', 1, false, 67}},
                                        head),
                              tail});
}

std::string Recv(TestCore& c, const char* suffix) { return BidFile(c->RecvFolder, kBid, suffix); }
std::string Rated(TestCore& c, const char* suffix) { return BidFile(c->RatedFolder, kBid, suffix); }

void Cut(const std::string& path, std::size_t bytes) {
  const std::string data = ReadFile(path);
  // Without this check a cut longer than the file would wrap the unsigned length below.
  ASSERT_GT(data.size(), bytes);
  WriteFile(path, data.substr(0, data.size() - bytes));
}

void RunFirstStages(TestCore& c) {
  // The status row comes first because the stages stamp their columns in it. Nothing here looks at
  // a stage's outcome, so rating and moving run even after a failed expansion, and the tests can
  // see what each of them makes of the same damage.
  c->AppendBidStatus(kBid);
  c->ExpandShipments(kBid);
  c->RateShipments(kBid);
  c->MoveToRated(kBid);
}

TEST(DamagedBid, ATruncatedTailIsNeitherExpandedNorRatedNorRepaired) {
  TestCore c;
  ASSERT_TRUE(c.StartEngine());
  WriteBid(c);
  Cut(Recv(c, kTailDbf), 7);  // the last record is partial
  // Read after the cut, so the comparison below is with the damaged bytes and not with the whole
  // table.
  const std::string tail = ReadFile(Recv(c, kTailDbf));
  RunFirstStages(c);
  // The two stages that read the rows fail, while the move, which carries the files over, still
  // ends with Ok.
  EXPECT_EQ(c.memo->Lines(), (Lines{"Expanding... - d1", "Not Expanded... - d1", "Rating... - d1", "NOT Rated! - d1",
                                    "Move to 'Rated'... - d1  Ok"}));
  // Comparing into a bool keeps a failing check from printing two binary tables.
  const bool same = ReadFile(Rated(c, kTailDbf)) == tail;
  EXPECT_TRUE(same) << "the Tail went on as it came, not cut to its whole records";
  EXPECT_EQ(c.BidStatusRows({bidstatus::kExpand, bidstatus::kRate}), (std::vector<Lines>{{"", ""}}));
  EXPECT_FALSE(FileSys::Exists(Recv(c, kTailCdx)));
}

TEST(DamagedBid, ALeftoverIndexStopsNoStageAndNothingOfTheBidStaysInRecv) {
  // The same bid without leftovers, as every case must end.
  TestCore clean;
  // This run sets the reference for every case below: the memo lines, the file names in Rated and
  // the bytes of the rated Tail.
  ASSERT_TRUE(clean.StartEngine());
  WriteBid(clean);
  RunFirstStages(clean);
  ASSERT_EQ(clean.memo->Lines(),
            (Lines{"Expanding... - d1  Ok", "Rating... - d1 1  Ok", "Move to 'Rated'... - d1  Ok"}));
  const Lines rated = FileSys::ListFiles(clean->RatedFolder);
  const std::string ratedTail = ReadFile(Rated(clean, kTailDbf));

  // Neither the text nor the run of 0xFF bytes can be read as an index, so a stage that opened
  // this file instead of replacing it would fail.
  const std::string damaged = "not an index " + std::string(1000, '\xff');
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name in Recv/, content
  };
  // The names in capitals are files of their own where the file system tells letter case apart, so
  // there the Head case has two leftover indexes at once.
  const Case cases[] = {
      {"zero-byte Tail.cdx", {{"d1Tail.cdx", ""}}},
      {"damaged Tail.cdx", {{"d1Tail.cdx", damaged}}},
      {"damaged Tail.cdx in another letter case", {{"D1TAIL.CDX", damaged}}},
      {"Head.cdx, zero-byte and damaged", {{"d1Head.cdx", ""}, {"D1HEAD.CDX", damaged}}},
      {"every leftover at once", {{"d1Tail.cdx", ""}, {"d1Head.cdx", damaged}, {"d1Head.bak", "x"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestCore c;
    ASSERT_TRUE(c.StartEngine());
    WriteBid(c);
    // Written after the tables, so the leftovers lie beside a complete bid when the first stage
    // starts.
    for (const auto& [name, content] : k.files) WriteFile(c->RecvFolder + name, content);
    RunFirstStages(c);
    EXPECT_EQ(c.memo->Lines(), clean.memo->Lines());
    // The leftovers must be gone as well as the tables, and the next check shows that they did not
    // go on to Rated under their own names.
    EXPECT_EQ(FileSys::ListFiles(c->RecvFolder), Lines{});
    EXPECT_EQ(FileSys::ListFiles(c->RatedFolder), rated);
    const bool same = ReadFile(Rated(c, kTailDbf)) == ratedTail;
    EXPECT_TRUE(same) << "expanded and rated as without the leftovers";
  }
}

TEST(DamagedBid, AHeadWithoutItsMemoFileOpensInNoStage) {
  TestCore c;
  ASSERT_TRUE(c.StartEngine());
  WriteBid(c);
  ASSERT_TRUE(FileSys::DeleteFile(Recv(c, kHeadFpt)));
  const std::string tail = ReadFile(Recv(c, kTailDbf));
  RunFirstStages(c);
  // There is no "Expanding..." or "Rating..." line, since the Head is opened before either is
  // written. The move does announce itself and fails later.
  EXPECT_EQ(c.memo->Lines(), (Lines{"Not Expanded... - d1", "NOT Rated! - d1", "Move to 'Rated'... - d1",
                                    "ERROR! Moving file(s) - d1"}));
  // The Tail has reached Rated unchanged although the move as a whole counts as failed and gets no
  // stamp.
  const bool same = ReadFile(Rated(c, kTailDbf)) == tail;
  EXPECT_TRUE(same);
  EXPECT_EQ(c.BidStatusRows({bidstatus::kExpand, bidstatus::kRate, bidstatus::kMove}),
            (std::vector<Lines>{{"", "", ""}}));
}

TEST(DamagedBid, AMemoThatCannotBeReadStopsTheExpansionAndItsCopiesGo) {
  TestCore c;
  WriteBid(c);
  const Lines received = ShipmentLines(c->DbfSession, Recv(c, kTailDbf));
  // Only record 2 is damaged. The walk can therefore copy record 1 before it meets the unreadable
  // memo, and that copy has to be taken out again.
  MemoPastTheEnd(Recv(c, kTailDbf), Recv(c, kTailFpt), 2, "notes");
  c->AppendBidStatus(kBid);
  c->ExpandShipments(kBid);
  EXPECT_EQ(c.memo->Lines(), (Lines{"Expanding... - d1",
                                    "ERROR dBase: cannot read the memo of field NOTES in record 2 of " + Recv(c, kTailDbf),
                                    "Not Expanded... - d1"}));
  EXPECT_EQ(ShipmentLines(c->DbfSession, Recv(c, kTailDbf)), received) << "the first row's copy went again";
  EXPECT_EQ(c.BidStatusRows({bidstatus::kExpand}), (std::vector<Lines>{{""}}));
  // Opened once more to show that taking out the copies left the first row's own memo readable.
  TOpenedTable t(mOpen(c->DbfSession, Recv(c, kTailDbf), ""));
  ASSERT_TRUE(t);
  ASSERT_EQ(d4top(t.get()), kDbOk);
  std::string notes;
  fetch(t.get(), "notes", notes);
  EXPECT_EQ(notes, "Call ahead");
}

TEST(DamagedBid, AStrategyMemoThatCannotBeReadIsAFailedMove) {
  TestCore c;
  // The strategy is long so that the 1000 bytes cut from the end of the memo file reach into its
  // text.
  WriteBid(c, std::string(3000, 's'));
  Cut(Recv(c, kHeadFpt), 1000);
  c->AppendBidStatus(kBid);
  c->MoveToRated(kBid);
  // The report names the Head in Rated, not in Recv: the memo is read after the table has been
  // moved, so this failure comes with the files already there.
  EXPECT_EQ(c.memo->Lines(),
            (Lines{"Move to 'Rated'... - d1",
                   "ERROR dBase: cannot read the memo of field SALE_STRAT in record 1 of " + Rated(c, kHeadDbf),
                   "ERROR! Moving file(s) - d1"}));
  EXPECT_FALSE(FileSys::Exists(Rated(c, kHeadTxt)));
  EXPECT_EQ(c.BidStatusRows({bidstatus::kMove}), (std::vector<Lines>{{""}}));
}

TEST(DamagedBid, ADiskThatTakesNoMoreWritesFailsTheStageAndKeepsTheTail) {
  // The stage is a plain function pointer. The lambdas convert to it because they capture nothing;
  // kBid has static storage and needs no capture. A null log means that the day log is not checked
  // for that case.
  struct Case {
    const char* name;
    void (*stage)(TRaterCore&);
    Lines memo;
    const char* log;
  };
  const Case cases[] = {
      {"expansion: the index cannot be made", [](TRaterCore& c) { c.ExpandShipments(kBid); },
       {"Expanding... - d1", "Not Expanded... - d1"}, "ERROR Indexing: "},
      {"rating: the rows cannot be written", [](TRaterCore& c) { c.RateShipments(kBid); },
       {"Rating... - d1 1", "ERROR dBase: cannot write the table ", "NOT Rated! - d1"}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestCore c;
    ASSERT_TRUE(c.StartEngine());
    WriteBid(c);
    const std::string tail = ReadFile(Recv(c, kTailDbf));
    // Set only once the engine is started and the bid written, so that the first write to fail is
    // one of the stage's own.
    c.files->FailWritesAfter(0);
    k.stage(c.core());
    // Healed before the checks, which read the files and the log back.
    c.files->Heal();
    Lines expected = k.memo;
    // The table path differs with each core's folder and cannot stand in the case list. Only the
    // rating case has three lines, and the path completes its middle one.
    if (expected.size() == 3) expected[1] += Recv(c, kTailDbf);  // the dBase session's report
    EXPECT_EQ(c.memo->Lines(), expected);
    const bool same = ReadFile(Recv(c, kTailDbf)) == tail;
    EXPECT_TRUE(same);
    if (k.log) {
      EXPECT_NE(c.DayLog().find(k.log + Recv(c, kTailDbf)), std::string::npos) << c.DayLog();
    }
    EXPECT_FALSE(FileSys::Exists(Recv(c, kTailCdx)));
  }
}

TEST(DamagedBid, ADiskThatFillsWhileCopiesAreAppendedFailsTheExpansionAndItsCopiesGo) {
  struct Case {
    const char* name;
    int rows;
    std::uint64_t room;  // what the Tail may grow by before the disk is full
  };
  // Appended rows go out in 1 MiB blocks: a small bid's copies at the close, a large bid's
  // first block before the disk fills and the rest at the close.
  const Case cases[] = {{"all copies at the close", 30, 4096}, {"a block of copies before", 7500, 1048576 + 4096}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestCore c;
    HeadSpec head;
    head.selected = {"d1pkg"};
    // All rows are alike and each can be copied to the free level 0, so the row count alone
    // decides how much is appended.
    const std::vector<Ship> ships(static_cast<std::size_t>(k.rows), Ship{'D', 1, false, 67, 2, 3.0, "Expedited Pkg"});
    WriteTables(c->RecvFolder, {HeadTable(kBid, {{"d0pkg", "Ground Pkg", 'D', 0, false, 20},
                                                 {"d1pkg", "Expedited Pkg", 'D', 1, false, 67}},
                                          head),
                                TailTable(kBid, ships)});
    const Lines received = ShipmentLines(c->DbfSession, Recv(c, kTailDbf));
    c->AppendBidStatus(kBid);
    {
      // The limit is the Tail's present size plus the room, so the received rows fit and only
      // appended ones can hit it. The inner block ends the limit before the checks below.
      const FileSizeLimit full(ReadFile(Recv(c, kTailDbf)).size() + k.room);
      c->ExpandShipments(kBid);
    }
    const Lines& memo = c.memo->Lines();
    ASSERT_EQ(memo.size(), 3u) << ::testing::PrintToString(memo);
    EXPECT_EQ(memo[0], "Expanding... - d1");
    const std::string report = "ERROR dBase: cannot write the rows appended to " + Recv(c, kTailDbf) + ": it keeps its ";
    // rfind with position 0 finds the text only at the very start, so this checks the beginning of
    // the line and leaves the count that follows it open.
    EXPECT_EQ(memo[1].rfind(report, 0), 0u) << memo[1];
    EXPECT_EQ(memo[2], "Not Expanded... - d1");
    EXPECT_NE(c.DayLog().find(memo[1]), std::string::npos);
    EXPECT_EQ(c.BidStatusRows({bidstatus::kExpand}), (std::vector<Lines>{{""}}));
    EXPECT_EQ(ShipmentLines(c->DbfSession, Recv(c, kTailDbf)), received) << "no copy stays";
    const DbfCounts counts = ReadDbfCounts(Recv(c, kTailDbf));
    // The header must count the received rows, and the file must hold exactly that many whole
    // records. A header raised for copies that were then cut off would show here.
    EXPECT_EQ(counts.header, static_cast<std::uint32_t>(k.rows));
    EXPECT_EQ(counts.whole, counts.header);
    // Starts at -1 so that a run which never sets it does not pass for success.
    int status = -1;
    // A second reader, independent of the dBase code under test, has to find the same number of
    // rows.
    EXPECT_EQ(RunPython("import sys, dbfread\nprint(len(list(dbfread.DBF(sys.argv[1]))))\n", {Recv(c, kTailDbf)}, status),
              std::to_string(k.rows) + "\n");
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(FileSys::Exists(Recv(c, kTailCdx)));
  }
}

TEST(DamagedBid, AChargeTooWideForItsFieldFailsTheRating) {
  TestCore c;
  ASSERT_TRUE(c.StartEngine());
  HeadSpec head;
  head.selected = {"d1pkg"};
  sample::Table tail = TailTable(kBid, {{'D', 1, false, 67, 2, 3.0, "Expedited Pkg"}});
  // Only the field's definition is narrowed; the rest of the table stays as TailTable made it.
  for (sample::FieldDef& f : tail.def.fields)
    if (f.name == tail::charge) f.len = 4;  // 9.99 at most: any charge of the engine is more
  WriteTables(c->RecvFolder, {HeadTable(kBid, {{"d1pkg", "Expedited Pkg", 'D', 1, false, 67}}, head), tail});
  c->AppendBidStatus(kBid);
  c->RateShipments(kBid);
  const Lines& memo = c.memo->Lines();
  ASSERT_EQ(memo.size(), 3u) << ::testing::PrintToString(memo);
  EXPECT_EQ(memo[0], "Rating... - d1 1");
  // The charge itself depends on the engine, so only the text before and after it is compared.
  EXPECT_EQ(memo[1].rfind("ERROR dBase: the value ", 0), 0u) << memo[1];
  EXPECT_NE(memo[1].find(" does not fit field CHARGE (N 4,2) of " + Recv(c, kTailDbf)), std::string::npos) << memo[1];
  EXPECT_EQ(memo[2], "NOT Rated! - d1");
  EXPECT_EQ(c.BidStatusRows({bidstatus::kRate}), (std::vector<Lines>{{""}}));
}

}  // namespace
}  // namespace corvanta::test
