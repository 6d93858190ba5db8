// The cost-model stage on a rated bid, with the real stand-in program or a recording one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/OpenedTable.h"
#include "support/Util.h"
#include "testsupport/CostModelFixture.h"
#include "testsupport/RatedBid.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"
#include "tools/TableWriter.h"

namespace fs = std::filesystem;
using namespace corvanta;
using namespace corvanta::test;

namespace {

const std::string kBid = "b1";
// The ot stamp expected after a successful start. One test moves the clock on afterwards, so that
// a stamp wrongly renewed would differ from this.
const std::string kStamp = "2012-03-21 14:02:09";

// Splits the program's input back into lines and fields. The first line is the format mark, so
// shipment r, counted from 1, is at index r, and field n of a line is at index n - 1.
std::vector<std::vector<std::string>> InputLines(TestCore& t) {
  std::vector<std::vector<std::string>> lines;
  for (const std::string& line : CrLfLines(ReadFile(t->CostOutFolder + "Vrin1.txt"))) lines.push_back(CommaFields(line));
  return lines;
}

// The at calls throw when the bid has no status row, so the test fails instead of reading past the
// end.
std::string Stamp(TestCore& t, const char* field) { return t.BidStatusRows({field}).at(0).at(0); }

// Follows a full run: the stage reads the bid's Head and Tail from the rated folder, writes one
// input line per shipment, moves that file to the cost-model folder beside the command file, and
// starts the program. The nine shipments cover the DOM, TB and WW kinds, packages and letters, and
// codes found and not found.
TEST(RunCostModel, WritesOneLinePerShipmentByItsMarketKindAndRunsTheProgram) {
  TestCore t;
  PrepareCostModel(t, kBid);
  RatedHead head;
  head.volumes = {{"d1pkg", 30, 20}, {"nosuch", 1000, 1000}};  // 50: a fifth is 10; no "nosuch" service
  std::vector<RatedShipment> rows(9);
  rows[0] = {"D", 67, false, 12, 30, "K1P 1J1", "CA", 25.5};   // DOM package, origin and destination found
  rows[1] = {"D", 17, true, 3, 0.5, "R3B1B9", "CA", 8};        // DOM letter, a three-character slic
  rows[2] = {"S", 8, false, 0, 2.5, "10007-1234", "US", 40};   // TB package: ZIP+4, rrdd " 7"
  rows[3] = {"S", 72, true, 1, 0.2, "99999", "US", 9};         // TB letter, not found
  rows[4] = {"I", 13, false, 2, 7, "100000", "CN", 60};        // WW package of HLM: NDOC, CN as C3
  rows[5] = {"I", 14, true, 1, 0.1, "", "GB", 20};             // WW letter of QIM: no NDOC
  rows[6] = {"I", 17, false, 1, 1, "", "FR", 30};              // WW package of BOK: no NDOC
  rows[7] = {"", 1, false, 1, 1, "K1P 1J1", "DE", 5};          // empty market: WW, no look-up
  rows[8] = {"d", 12, false, 1, 1, "K1P 1J1", "CN", 5};        // lower-case market: WW
  WriteRatedBid(t->RatedFolder, kBid, head, rows);

  t->RunCostModel(kBid);

  EXPECT_EQ(t.memo->Lines(), (std::vector<std::string>{"'Ostrel'ing... - b1  Ok"}));
  EXPECT_EQ(Stamp(t, "ot"), kStamp);
  const auto lines = InputLines(t);
  // Nine shipments and the format line.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], (std::vector<std::string>{"FORMAT 11"}));
  for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(lines[i].size(), 84u) << "line " << i;

  // Fields every line holds the same way.
  const std::map<int, std::string> constant = {{14, "3"}, {15, "CA"}, {16, "06240"}, {17, "L5B 3C1"},
                                               {18, "Mississauga"}, {20, "0"}, {23, "1"}, {24, "0"},
                                               {41, "1"}, {45, "2"}, {48, "3"}, {49, "CAD"}, {52, "1"},
                                               {58, "2"}, {62, "1"}, {67, "P/P"}};
  // Fields by row: 22, 35 to 40, 42 to 44, 46, 47, 50, 51, 54 to 57, 75.
  const int varying[] = {22, 35, 36, 37, 38, 39, 40, 42, 43, 44, 46, 47, 50, 51, 54, 55, 56, 57, 75};
  // Field 22 is the larger of the pieces and a fifth of the bid volume: 12 pieces stay 12 against
  // 10, while 3 pieces become 10. Field 46 is the row's fifth value divided by its pieces, so 30 /
  // 12 gives 2.500 and 0.5 / 3 gives 0.167; with no pieces 2.5 stays undivided. Field 47 follows
  // the letter flag, and field 75 is the running line number.
  const std::vector<std::vector<std::string>> expected = {
      {"12", "3", "CA", "05020", "K1P 1J1", "Ottawa", "00", "12", "2", "12", "2.500", "0.02830", "25.50", "25.50", "DOM", "BOK", "PKG", "", "1"},
      {"10", "3", "CA", "00820", "R3B1B9", "Winnipeg", "00", "3", "2", "3", "0.167", "0.00114", "8.00", "8.00", "DOM", "BOK", "LTR", "", "2"},
      {"10", "3", "US", "NYC01", "10007-1234", "New York", "07", "0", "1", "2.3", "2.500", "0.02830", "40.00", "40.00", "TB", "VAB", "PKG", "", "3"},
      {"10", "3", "US", "00000", "99999", "", "00", "1", "1", "2.3", "0.200", "0.00114", "9.00", "9.00", "TB", "", "LTR", "", "4"},
      {"10", "1", "C3", "00000", "100000", "", "00", "2", "2", "2", "3.500", "0.02830", "60.00", "60.00", "WW", "HLM", "PKG", "NDOC", "5"},
      {"10", "1", "GB", "00000", "", "", "00", "1", "2", "1", "0.100", "0.00114", "20.00", "20.00", "WW", "QIM", "LTR", "", "6"},
      {"10", "1", "FR", "00000", "", "", "00", "1", "2", "1", "1.000", "0.02830", "30.00", "30.00", "WW", "BOK", "PKG", "", "7"},
      {"10", "1", "DE", "00000", "K1P 1J1", "", "00", "1", "2", "1", "1.000", "0.02830", "5.00", "5.00", "WW", "", "PKG", "", "8"},
      {"10", "1", "C3", "00000", "K1P 1J1", "", "00", "1", "2", "1", "1.000", "0.02830", "5.00", "5.00", "WW", "7KT", "PKG", "", "9"},
  };
  for (std::size_t r = 0; r < expected.size(); ++r) {
    const auto& line = lines[r + 1];
    for (const auto& [field, value] : constant) EXPECT_EQ(line[field - 1], value) << "row " << r + 1 << " field " << field;
    for (std::size_t i = 0; i < std::size(varying); ++i)
      EXPECT_EQ(line[varying[i] - 1], expected[r][i]) << "row " << r + 1 << " field " << varying[i];
    // The fields in neither list must be empty, so a value that slips into a neighbouring field is
    // caught here.
    for (int field = 1; field <= 84; ++field) {
      if (!constant.count(field) && std::find(std::begin(varying), std::end(varying), field) == std::end(varying)) {
        EXPECT_EQ(line[field - 1], "") << "row " << r + 1 << " field " << field;
      }
    }
  }

  // The program found its input and wrote its tables: one cost row per line and model.
  EXPECT_EQ(TableRows(t->CostOutFolder + "b1COST.dbf", {"misc1"}).size(), 27u);
  EXPECT_TRUE(fs::exists(t->CostOutFolder + "b1IMP.dbf"));
  EXPECT_FALSE(fs::exists(t->RatedFolder + "Vrin1.txt")) << "moved to the cost-model folder";
  // The command gives the input file with its full path and the folder again without its trailing
  // slash, which the substr removes. Both tables are named after the bid, without an extension.
  EXPECT_EQ(ReadFile(t->CostOutFolder + "testdde1.txt"),
            ",," + t->CostOutFolder + "Vrin1.txt,T,T,T,F,,15341,15347,15345,D,P,CAD,,T," +
                t->CostOutFolder.substr(0, t->CostOutFolder.size() - 1) + ",T,F,F,F,T,b1COST,,,,b1IMP\r\n");
}

TEST(RunCostModel, TheProgramIsGivenThePathsAsTheyAreOnDiskAndFindsItsInput) {
  TestCore t;
  PrepareCostModel(t, kBid);
  WriteRatedBid(t->RatedFolder, kBid, {}, {{"D", 67, false, 2, 3}, {"S", 8, true, 1, 1, "60601", "US"}});
  // The cost-model folder lies on disk in another letter case than the program names it,
  // and an earlier run of another program left its files there in other cases too.
  const std::string named = t->CostOutFolder.substr(0, t->CostOutFolder.size() - 1);
  const std::string onDisk = t.folder / "otOUT";
  // Only the name on disk changes; CostOutFolder keeps the old spelling, so the stage has to find
  // the folder regardless of letter case.
  fs::rename(named, onDisk);
  // On a case-sensitive file system this would remain beside the new Vrin1.txt unless the stage
  // removes names in any case.
  WriteFile(onDisk + "/vrin1.txt", "FORMAT 11\r\nanother bid's line\r\n");
  WriteFile(onDisk + "/B1cost.dbf", "old");
  WriteFile(onDisk + "/b1Imp.dbf", "old");

  t->RunCostModel(kBid);

  EXPECT_EQ(t.memo->Lines(), (std::vector<std::string>{"'Ostrel'ing... - b1  Ok"}));
  const std::vector<std::string> command = CommaFields(CrLfLines(ReadFile(onDisk + "/testdde1.txt")).at(0));
  ASSERT_EQ(command.size(), 27u);
  // A path in the configured spelling would not open on disk, so the command must carry the real
  // one.
  EXPECT_EQ(command[2], onDisk + "/Vrin1.txt");
  EXPECT_EQ(command[16], onDisk);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(onDisk)) files.push_back(e.path().filename().string());
  // Directory order is unspecified, so the names are sorted; capitals sort before small letters,
  // which puts Vrin1.txt first.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Vrin1.txt", "b1COST.dbf", "b1IMP.dbf", "testdde1.txt"}))
      << "no earlier file of any case is left to be taken for this run's";
  // The stand-in opens exactly what it is given, as any program on Linux does: it found the
  // input and wrote a cost row per line and model, which post-processing reads back.
  EXPECT_EQ(TableRows(onDisk + "/b1COST.dbf", {"misc1"}).size(), 6u);
  // Post-processing is given the configured spelling too and must reach the same folder.
  t->PostProcessCosts(kBid);
  EXPECT_EQ(t.memo->Last(), "Post-Processing... - b1  Ok");
}

TEST(RunCostModel, ValuesWithCommasOrLineEndsKeepTheirFieldAndMissingReferencesLookUpNothing) {
  TestCore t;
  PrepareCostModel(t, kBid);
  // Uspostal is left in place, so the fields it supplies can be told from those of the missing
  // tables.
  for (const char* table : {"Postal.dbf", "Postal.cdx", "Uszip.dbf", "Uszip.cdx", "Services.dbf"})
    fs::remove(t.Data(table));
  RatedHead head;
  head.volumes = {{"d1pkg", 500, 500}};  // no Services table: no bid volume
  WriteRatedBid(t->RatedFolder, kBid, head,
                {{"S", 8, false, 3, 3, "10001", "US", 1}, {"D", 67, false, 0, 1, "K1P 1J1", "CA", 1},
                 {"I", 4, false, 1, 1, "a,b\r\nc", "GB", 1}});
  t->RunCostModel(kBid);
  EXPECT_EQ(t.memo->Lines(), (std::vector<std::string>{"'Ostrel'ing... - b1  Ok"}));
  const auto lines = InputLines(t);
  ASSERT_EQ(lines.size(), 4u);
  // A comma left in the postal code would add a field and a line end would split the line, so
  // these counts already guard the format.
  for (std::size_t i = 1; i < 4; ++i) ASSERT_EQ(lines[i].size(), 84u);
  EXPECT_EQ(lines[1][15], "00000") << "no origin without Postal";
  EXPECT_EQ(lines[1][17], "");
  // Field 22: with a bid volume of 0 the 3 pieces are the larger value.
  EXPECT_EQ(lines[1][21], "3") << "no Services: a bid volume of 0";
  EXPECT_EQ(lines[1][36], "NYC03") << "Uspostal is still there";
  EXPECT_EQ(lines[1][38], "") << "no Uszip";
  // Fields 37 and 40 are still filled without Uszip; of the US fields checked here, only the city
  // in field 39 is lost.
  EXPECT_EQ(lines[1][39], "07");
  EXPECT_EQ(lines[2][21], "0") << "no pieces and no volume";
  EXPECT_EQ(lines[2][36], "00000");
  // Three characters are replaced one for one, hence the two blanks before c.
  EXPECT_EQ(lines[3][37], "a b  c") << "a comma, CR and LF became blanks";
}

TEST(RunCostModel, StartsTheProgramWithItsWordsInTheCostModelFolderAndShowsNoPassword) {
  TestCore t;
  PrepareCostModel(t, kBid);
  // Blanks in the folder, the file name and the password, and a quote in the password, show that
  // each reaches the program as one word. A command line split at blanks would break them.
  const std::string program = t.folder / "cost model/ot2 tulix";
  InstallRecordingCostModel(program);
  t->CostModelProgram = program;
  t->CostModelPassword = "pa ss\"word";
  // The inner braces make a Tail of one default shipment; a single empty pair would make a Tail
  // with no rows.
  WriteRatedBid(t->RatedFolder, kBid, {}, {{}});
  // An earlier run's tables of this bid must not pass for this run's.
  WriteFile(t->CostOutFolder + "b1COST.dbf", "old");
  // The capital B shows that old tables are removed whatever their letter case.
  WriteFile(t->CostOutFolder + "B1imp.dbf", "old");

  t->RunCostModel(kBid);

  EXPECT_EQ(t.memo->Lines(), (std::vector<std::string>{"'Ostrel'ing... - b1  Ok"}))
      << "the program started: what it did is post-processing's business";
  const std::string folder = t->CostOutFolder.substr(0, t->CostOutFolder.size() - 1);
  const std::string recorded = ReadFile(t->CostOutFolder + "recorded.txt");
  // Searching from position 0 and expecting 0 tests the beginning of the recording: the working
  // folder, the four arguments in order, and standard input taken from /dev/null.
  EXPECT_EQ(recorded.rfind("cwd=" + folder + "\narg=cmdhh\narg=pa ss\"word\narg=ot_local\narg=" + t->CostOutFolder +
                               "testdde1.txt\nfd0=/dev/null\n", 0), 0u) << recorded;
  EXPECT_FALSE(fs::exists(t->CostOutFolder + "b1COST.dbf"));
  EXPECT_FALSE(fs::exists(t->CostOutFolder + "B1imp.dbf"));
  // The part before the quote is searched for, so the password would be noticed even if the quote
  // were written differently.
  EXPECT_EQ(t.DayLog().find("pa ss"), std::string::npos);
  EXPECT_EQ(t.DayLog().find("tulix"), std::string::npos) << "no command line in the log";

  // The recording program writes no cost table and the old one was removed, so post-processing
  // must report failure and not read stale costs.
  t->PostProcessCosts(kBid);
  EXPECT_EQ(t.memo->Last(), "NOT Post-Processed! - b1") << "no cost table this time";
}

TEST(RunCostModel, AProgramThatFailsStillCountsAsStartedOneThatCannotStartDoesNot) {
  TestCore t;
  PrepareCostModel(t, kBid);
  WriteRatedBid(t->RatedFolder, kBid, {}, {{}});
  const std::string program = t.folder / "rec";
  InstallRecordingCostModel(program);
  t->CostModelProgram = program;
  // The program inherits this variable and exits with 1. It is cleared right after the run so that
  // later runs in this process are not affected.
  setenv("RECORDING_COST_MODEL_EXIT", "1", 1);
  t->RunCostModel(kBid);
  unsetenv("RECORDING_COST_MODEL_EXIT");
  EXPECT_EQ(t.memo->Last(), "'Ostrel'ing... - b1  Ok");

  // The first run has already set the stamp at 14:02:09. With the clock at 15:00, a stamp written
  // by a failed start would show.
  t.clock->Set(MakeLocalTime(2012, 3, 21, 15, 0, 0, 0));
  // One name is a full path to nothing, the other a bare name without a folder; neither can be
  // started.
  for (const std::string& missing : {t.folder / "no such program", std::string("no-such-beside-the-executable")}) {
    t->CostModelProgram = missing;
    t->RunCostModel(kBid);
    EXPECT_EQ(t.memo->Last(), "NOT 'Ostrel'ed! - b1") << missing;
  }
  EXPECT_EQ(Stamp(t, "ot"), kStamp) << "no stamp for a program that did not start";
}

TEST(RunCostModel, WithoutHeadOrTailNoInputButTheOldOutputsStillGo) {
  TestCore t;
  PrepareCostModel(t, kBid);
  const std::string program = t.folder / "rec";
  InstallRecordingCostModel(program);
  t->CostModelProgram = program;
  // Left in place, this input would be costed under the wrong bid, because the program is started
  // even when no new input was written.
  WriteFile(t->CostOutFolder + "Vrin1.txt", "FORMAT 11\r\nanother bid's line\r\n");
  WriteFile(t->CostOutFolder + "b1COST.dbf", "old");

  t->RunCostModel(kBid);  // no Head
  EXPECT_EQ(t.memo->Lines(), (std::vector<std::string>{"NOT 'Ostrel'ed! - b1"}));
  EXPECT_FALSE(fs::exists(t->CostOutFolder + "Vrin1.txt")) << "another bid's input is never read";
  EXPECT_FALSE(fs::exists(t->CostOutFolder + "b1COST.dbf"));
  EXPECT_TRUE(fs::exists(t->CostOutFolder + "recorded.txt")) << "the program runs all the same";
  EXPECT_TRUE(fs::exists(t->CostOutFolder + "testdde1.txt"));

  WriteRatedBid(t->RatedFolder, kBid, {}, {{}});
  // Now the Head is there and the Tail is not, so the second run gets further than the first
  // before it fails.
  fs::remove(t->RatedFolder + "b1Tail.dbf");
  t->RunCostModel(kBid);
  // The run with a Head first shows its progress line, which stays without Ok, and then the
  // refusal; the run without a Head shows the refusal alone.
  EXPECT_EQ(t.memo->Lines(), (std::vector<std::string>{"NOT 'Ostrel'ed! - b1", "'Ostrel'ing... - b1",
                                                       "NOT 'Ostrel'ed! - b1"}));
  // The program ran both times, but a start without input earns no stamp.
  EXPECT_EQ(Stamp(t, "ot"), "");
}

TEST(RunCostModel, AnInputThatCannotBeWrittenIsNoInputAndAnEmptyTailIsOne) {
  TestCore t;
  PrepareCostModel(t, kBid);
  WriteRatedBid(t->RatedFolder, kBid, {}, {{}});
  // A directory under the file's name makes creating the file fail.
  fs::create_directories(t->RatedFolder + "Vrin1.txt");  // the file cannot be created
  t->RunCostModel(kBid);
  EXPECT_EQ(t.memo->Last(), "NOT 'Ostrel'ed! - b1");
  EXPECT_FALSE(fs::exists(t->CostOutFolder + "b1COST.dbf")) << "the program found no input";
  // The directory has to go before the next run, or that run would fail the same way.
  fs::remove(t->RatedFolder + "Vrin1.txt");

  WriteRatedBid(t->RatedFolder, kBid, {}, {});
  t->RunCostModel(kBid);
  EXPECT_EQ(t.memo->Last(), "'Ostrel'ing... - b1  Ok");
  // No shipments still give a valid input of one format line, so the run counts as successful and
  // the cost table has no rows.
  EXPECT_EQ(ReadFile(t->CostOutFolder + "Vrin1.txt"), "FORMAT 11\r\n");
  EXPECT_TRUE(TableRows(t->CostOutFolder + "b1COST.dbf", {"misc1"}).empty());
}

TEST(RunCostModel, TwoRunsGiveTheSameFilesAndTables) {
  TestCore t;
  PrepareCostModel(t, kBid);
  WriteRatedBid(t->RatedFolder, kBid, {}, {{"D", 67, false, 2, 3}, {"S", 8, true, 1, 1, "60601", "US"}});
  std::vector<std::string> runs;
  // The second run starts with the first one's input, command and tables still in the folder, so
  // leftovers that were kept or added to would change the result.
  for (int run = 0; run < 2; ++run) {
    t->RunCostModel(kBid);
    std::string all = ReadFile(t->CostOutFolder + "Vrin1.txt") + ReadFile(t->CostOutFolder + "testdde1.txt");
    // The semicolon after each value keeps different splits of the same characters from comparing
    // equal.
    for (const auto& row : TableRows(t->CostOutFolder + "b1COST.dbf", {"model_id", "misc1", "pu", "iis"}))
      for (const std::string& v : row) all += v + ";";
    runs.push_back(all);
  }
  EXPECT_EQ(runs[0], runs[1]);
  // One memo line per run: Ok is added to the progress line and does not start a new one.
  EXPECT_EQ(t.memo->Lines().size(), 2u);
}

TEST(PostalSeeks, CanadianCodesByTheirThreeKeysAndUsCodesByFiveCharacters) {
  TestCore t;
  sample::Session session;
  std::string error;
  ASSERT_TRUE(sample::WriteTable(session, t.Data(), {{"Postal", {{"postal", 'C', 6}, {"town", 'C', 10}}, {{"postal", "postal"}}},
                                                     {{"K1P1J1", "one"}, {"K1A***", "two"}, {"J9Z1X0", "three"}}},
                                 error)) << error;
  ASSERT_TRUE(sample::WriteTable(session, t.Data(), {{"Uszip", {{"zip_code", 'C', 5}, {"city_name", 'C', 10}}, {{"zip_code", "zip_code"}}},
                                                     {{"10007", "ny"}}},
                                 error)) << error;
  TOpenedTable postal(mOpen(t->DbfSession, t.Data("Postal"), "postal"));
  TOpenedTable zip(mOpen(t->DbfSession, t.Data("Uszip"), "zip_code"));
  ASSERT_TRUE(postal && zip);
  // K1P 1J1 finds K1P1J1 once its blank is dropped, K1A 0B1 finds K1A*** by its first three
  // characters, and J9Z1X5 finds J9Z1X0, which shares its first five. Written with a blank, J9Z
  // 1X5 does not reach that last entry.
  const std::pair<const char*, const char*> canadian[] = {
      {"K1P 1J1", "one"}, {"K1P1J1", "one"}, {"K1A 0B1", "two"}, {"J9Z1X5", "three"}, {"J9Z 1X5", nullptr}, {"", nullptr},
      {"M5V 3L9", nullptr}};
  for (const auto& [code, town] : canadian) {
    EXPECT_EQ(TRaterCore::SeekCdnPostal(postal.get(), code), town != nullptr) << code;
    std::string found;
    // A successful seek leaves the table on the matching row, so the town tells which key matched.
    // After a miss the town is not compared.
    fetch(postal.get(), "town", found);
    if (town) {
      EXPECT_EQ(found, town) << code;
    }
  }
  // A longer code is cut to five characters, so 10007-1234 finds 10007. A shorter one matches as
  // the beginning of a key, so 1000 finds it too, but an empty code finds nothing.
  for (const auto& [code, found] : std::vector<std::pair<std::string, bool>>{{"10007", true}, {"10007-1234", true}, {"1000", true}, {"10008", false}, {"", false}}) {
    EXPECT_EQ(TRaterCore::SeekUsZip(zip.get(), code), found) << code;
    // The same zip table serves both US seeks, which must agree on all these codes.
    EXPECT_EQ(TRaterCore::SeekUsPostal(zip.get(), code), found) << code;
  }
}

}  // namespace
