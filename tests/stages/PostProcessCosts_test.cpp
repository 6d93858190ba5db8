// Post-processing of a hand-made cost table into the bid's three result tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/AsciiCase.h"
#include "support/Format.h"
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

// Runs PostProcessCosts on a cost table written by hand and compares the ResH, ResM and ResF
// tables with rows computed here. Each cost row names a model, which picks the result table, and a
// Tail row, which gives the service and the pieces to divide by. The fixture writes the status
// row, the catalogue and the rated bid; each test must add its own cost table before running the
// stage. ResultRow repeats the stage's arithmetic, so its rounding and blanks have to follow the
// stage's.
const std::string kBid = "b1";
// Model ids whose costs go to ResH, ResM and ResF in that order. They must match the ids the core
// is set to, since only the equal-ids test changes one.
constexpr int kH = 15341, kM = 15347, kF = 15345;
// The cost fields in table order; a test row holds m x (1, 2, ... 26) in them.
const char* const kCostFields[] = {"pu",  "ls",  "cso", "cst", "csd", "gfo", "gft", "gfd", "aro",
                                   "art", "ard", "afo", "aft", "afd", "brd", "bro", "pd",  "dl",
                                   "noo", "nod", "nox", "dis", "adv", "igs", "cgs", "iis"};
// What each result field sums of (1, 2, ... 26): pickup = pu, c_sort = cso + cst + csd, ...
const double kComponentSums[] = {1, 2, 3 + 4 + 5, 6 + 7 + 8, 9 + 10 + 11, 12 + 13 + 14, 15 + 16, 17, 18,
                                 19 + 20 + 21, 22 + 23 + 24 + 25 + 26};
// The order in which Result reads the columns. ResultRow must build its values in the same order:
// five keys, the eleven sums of kComponentSums, then volume and expense.
const std::vector<std::string> kResultFields = {"Service", "svc_code", "letter", "market", "prod", "pickup", "l_sort",
                                                "c_sort",  "gr_feed",  "ramp",   "airfd",  "brkge", "pd",
                                                "dl",      "nop",      "gs",     "volume", "expense"};

// misc1 is the number of a Tail row, counted from 1, and m scales all the cost fields of the row,
// so sums over several rows stay easy to predict.
struct CostRow {
  int model, misc1;
  double m;
};

// The first `costFields` cost fields of kCostFields; a program of another make may write fewer.
void WriteCostTable(const std::string& folder, const std::vector<CostRow>& rows, int costFields = 26) {
  sample::Table t{{"b1COST", {{"model_id", 'N', 10}, {"misc1", 'N', 10}}, {}}, {}};
  for (int i = 0; i < costFields; ++i) t.def.fields.push_back({kCostFields[i], 'N', 16, 5});
  for (const CostRow& r : rows) {
    sample::Row row = {std::to_string(r.model), std::to_string(r.misc1)};
    for (int i = 1; i <= costFields; ++i) row.push_back(FormatFixed(r.m * i, 5));
    t.rows.push_back(row);
  }
  sample::Session session;
  std::string error;
  // A failed ASSERT returns from this helper only; the calling test runs on without its cost
  // table.
  ASSERT_TRUE(sample::WriteTable(session, folder, t, error)) << error;
}

// A small catalogue: two services of their own rows, one ending in "Single", one without a field.
void WriteServices(const std::string& dataFolder) {
  // Both Expedited services get a row in every result table, even when no cost falls on them.
  // Costs of the "Single" service end up in a row without a name.
  sample::Table t{{"Services",
                   {{"dbf_field", 'C', 10}, {"service", 'C', 40}, {"market", 'C', 1}, {"svc_level", 'N', 2},
                    {"letter", 'L', 1}, {"svc_code", 'N', 3}, {"service_d", 'C', 40}},
                   {}},
                  {{"d1pkg", "Expedited Pkg", "D", "1", "F", "67", ""},
                   {"d1ltr", "Expedited Letter", "D", "1", "T", "17", ""},
                   {"d2sgl", "Express Single", "D", "2", "F", "50", ""},
                   {"", "Not Offered Pkg", "D", "3", "F", "60", ""}}};
  sample::Session session;
  std::string error;
  ASSERT_TRUE(sample::WriteTable(session, dataFolder, t, error)) << error;
}

// A result row as fetch gives it: the five keys, then sums of the test rows' m.
std::vector<std::string> ResultRow(const std::string& service, const std::string& code, const std::string& letter,
                                   const std::string& market, const std::string& prod, double m, double volume) {
  std::vector<std::string> row = {service, code, letter, market, prod};
  double expense = 0;
  for (double k : kComponentSums) {
    // Each sum is divided and rounded to the five decimals of the table before it enters the
    // expense, so the expense adds rounded values. With m = 1 and 3 pieces, pickup is 1 / 3 =
    // 0.33333 and l_sort 0.66667. Without pieces the sum stays as it is.
    const double stored = volume > 0 ? std::stod(FormatFixed(k * m / volume, 5)) : k * m;
    row.push_back(m == 0 ? "" : FormatFixed(stored, 5));
    expense += stored;
  }
  row.push_back(m == 0 ? "" : FormatFixed(volume, 2));
  // m = 0 stands for a service without costs, whose numbers are all blank. Costs without pieces
  // still show their sums and a volume of 0.00, and only the expense is blank.
  row.push_back(m == 0 || volume <= 0 ? "" : FormatFixed(expense, 5));
  return row;
}

class PostProcessCosts : public ::testing::Test {
 protected:
  void SetUp() override {
    t_->AppendBidStatus(kBid);
    WriteServices(t_.Data());
    // Each entry is market, service code, letter flag and pieces. misc1 refers to them by
    // position: 1 and 2 are the same service with 2 and 3 pieces, 3 is a letter without pieces,
    // and 4 to 6 match no service that has its own row.
    WriteRatedBid(t_->RatedFolder, kBid, {},
                  {{"D", 67, false, 2}, {"D", 67, false, 3}, {"D", 17, true, 0}, {"S", 999, false, 1},
                   {"D", 50, false, 1}, {"d", 67, false, 1}});
  }
  std::vector<std::vector<std::string>> Result(const char* suffix) {
    return TableRows(t_->ResultsFolder + kBid + suffix + ".dbf", kResultFields);
  }
  TestCore t_;
};

TEST_F(PostProcessCosts, SumsEachModelsCostsByServiceThenDividesThemByThePieces) {
  // Rows 1 to 3 of the table meet in one ResH row: 1 + 1 + 2 = 4. The kM row gives 1 over the 3
  // pieces of Tail row 2, the kF row falls on the letter without pieces, and model 99999 goes to
  // no table. The last two name Tail rows 77 and 0, which do not exist.
  WriteCostTable(t_->CostOutFolder, {{kH, 1, 1}, {kH, 1, 1}, {kH, 2, 2}, {kM, 2, 1}, {kF, 3, 1}, {99999, 1, 1},
                                     {kH, 4, 1}, {kH, 5, 1}, {kH, 6, 1}, {kH, 77, 1}, {kH, 0, 1}});
  t_->PostProcessCosts(kBid);

  EXPECT_EQ(t_.memo->Lines(), (std::vector<std::string>{"Post-Processing... - b1  Ok"}));
  EXPECT_EQ(t_.BidStatusRows({"post"}).at(0).at(0), "2012-03-21 14:02:09");
  // Two cost rows on Tail row 1 count its 2 pieces twice: 2 + 2 + 3 pieces behind 1 + 1 + 2.
  EXPECT_EQ(Result("ResH"), (std::vector<std::vector<std::string>>{
                                ResultRow("Expedited Pkg", "67", "F", "D", "PKG", 4, 7),
                                ResultRow("Expedited Letter", "17", "T", "D", "LTR", 0, 0),
                                ResultRow("", "999", "F", "S", "", 1, 1),  // not in the catalogue
                                ResultRow("", "50", "F", "D", "", 1, 1),   // a "Single" service
                                ResultRow("", "67", "F", "d", "", 1, 1),   // its market differs in case
                            }));
  EXPECT_EQ(Result("ResM"), (std::vector<std::vector<std::string>>{
                                ResultRow("Expedited Pkg", "67", "F", "D", "PKG", 1, 3),
                                ResultRow("Expedited Letter", "17", "T", "D", "LTR", 0, 0)}));
  // No pieces behind the sums: left undivided, without an expense.
  EXPECT_EQ(Result("ResF"), (std::vector<std::vector<std::string>>{
                                ResultRow("Expedited Pkg", "67", "F", "D", "PKG", 0, 0),
                                ResultRow("Expedited Letter", "17", "T", "D", "LTR", 1, 0)}));
  // The two are 77 and 0. The row of model 99999 is not counted, as its misc1 names a real Tail
  // row.
  EXPECT_NE(t_.DayLog().find("2 cost rows of b1 skipped: misc1 names no row of its Tail"), std::string::npos)
      << t_.DayLog();

  // Other programs read the result tables.
  int status = -1;
  // PICKUP is the first cost field: 4 x 1 over 7 pieces, or 0.57143.
  const std::string out = RunPython("import sys, dbfread\nrows = list(dbfread.DBF(sys.argv[1]))\n"
                                    "print(len(rows), rows[0]['SERVICE'], round(rows[0]['PICKUP'], 5), rows[0]['VOLUME'])\n",
                                    {t_->ResultsFolder + "b1ResH.dbf"}, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "5 Expedited Pkg 0.57143 7.0\n");
}

TEST_F(PostProcessCosts, ACostFieldTheTableLacksIsReportedOnItsOwnLineAndTheStageOkOnTheNext) {
  WriteCostTable(t_->CostOutFolder, {{kH, 1, 1}}, 25);  // no "iis"
  t_->PostProcessCosts(kBid);
  const std::string report = "ERROR dBase: Field name not found: \"iis\" in table " + t_->CostOutFolder + "b1Cost.dbf";
  // The report ends the open progress line, so "Ok" can no longer join it and stands alone. The
  // bid is stamped all the same.
  EXPECT_EQ(t_.memo->Lines(), (std::vector<std::string>{"Post-Processing... - b1", report, "Ok"}));
  EXPECT_NE(t_.DayLog().find(report), std::string::npos);
  EXPECT_EQ(t_.BidStatusRows({"post"}).at(0).at(0), "2012-03-21 14:02:09");
}

TEST_F(PostProcessCosts, EqualModelIdsGiveTheFirstTableEveryRowAndASecondRunTheSameTables) {
  // Two result tables now claim the same model id; the first takes the cost rows and ResM keeps
  // blank numbers.
  t_->MarginalModel = kH;
  WriteCostTable(t_->CostOutFolder, {{kH, 2, 1}});
  t_->PostProcessCosts(kBid);
  const auto first = Result("ResH");
  EXPECT_EQ(first[0], ResultRow("Expedited Pkg", "67", "F", "D", "PKG", 1, 3));
  EXPECT_EQ(Result("ResM")[0], ResultRow("Expedited Pkg", "67", "F", "D", "PKG", 0, 0));
  // Sums carried over from the first run would show in the volume, 6.00 instead of 3.00, though
  // the divided costs would be equal.
  t_->PostProcessCosts(kBid);
  EXPECT_EQ(Result("ResH"), first) << "each run starts from empty tables";
}

TEST_F(PostProcessCosts, AStageThatFailsLeavesNoResultTableOfTheBidForTheExport) {
  WriteCostTable(t_->CostOutFolder, {{kH, 1, 1}, {kM, 1, 1}});
  using Lines = std::vector<std::string>;
  const Lines started = {"Post-Processing... - b1", "NOT Post-Processed! - b1"};
  struct Case {
    const char* what;
    std::string away;    // the file that is missing for the run
    Lines memo;          // the run's lines
    std::string logged;  // a day-log line of the run ("": none asked)
  };
  // The first three files are missed before the stage announces itself, so the memo holds only the
  // failure. The template and the catalogue are missed after the start line, and the day log names
  // the table being created.
  const Case cases[] = {
      {"no cost table", t_->CostOutFolder + "b1COST.dbf", {"NOT Post-Processed! - b1"}, ""},
      {"no Head", t_->RatedFolder + "b1Head.dbf", {"NOT Post-Processed! - b1"}, ""},
      {"no Tail", t_->RatedFolder + "b1Tail.dbf", {"NOT Post-Processed! - b1"}, ""},
      {"no Results template", t_.Data("Results.dbf"), started, "ERROR Creating: " + t_->ResultsFolder + "b1ResH\r\n"},
      {"no Services catalogue", t_.Data("Services.dbf"), started, "ERROR Creating: " + t_->ResultsFolder + "b1ResF\r\n"},
  };
  const std::string away = t_.folder / "away";
  for (const Case& c : cases) {
    // The good run stamps 14:02:09 and the failing one runs at 15:00, so a stamp from the failing
    // run would show.
    t_.clock->Set(MakeLocalTime(2012, 3, 21, 14, 2, 9, 45));
    t_->PostProcessCosts(kBid);
    ASSERT_EQ(t_.memo->Last(), "Post-Processing... - b1  Ok") << c.what;
    ASSERT_EQ(Result("ResH")[0], ResultRow("Expedited Pkg", "67", "F", "D", "PKG", 1, 2)) << c.what;
    // Clearing must ignore case: where file names are case-sensitive, this one stands beside
    // b1ResM.dbf and has to go too.
    WriteFile(t_->ResultsFolder + "B1RESM.dbf", "an earlier table in another case");

    fs::rename(c.away, away);
    t_.clock->Set(MakeLocalTime(2012, 3, 21, 15, 0, 0, 0));
    // The memo keeps the lines of all earlier runs; only those after this point belong to the
    // failing one.
    const std::size_t before = t_.memo->Lines().size();
    t_->PostProcessCosts(kBid);
    // Put back before the checks, because the next case starts with a good run that needs it.
    fs::rename(away, c.away);

    EXPECT_EQ(Lines(t_.memo->Lines().begin() + before, t_.memo->Lines().end()), c.memo) << c.what;
    EXPECT_EQ(t_.BidStatusRows({"post"}).at(0).at(0), "2012-03-21 14:02:09") << c.what << ": no stamp";
    for (const auto& e : fs::directory_iterator(t_->ResultsFolder))
      EXPECT_NE(AsciiLower(e.path().filename().string()).rfind("b1res", 0), 0u)
          << c.what << ": " << e.path() << " would be exported as this run's";
    if (!c.logged.empty()) {
      EXPECT_NE(t_.DayLog().find(c.logged), std::string::npos) << c.what << "\n" << t_.DayLog();
    }
  }
}

}  // namespace
