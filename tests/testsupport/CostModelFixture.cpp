/*
 * Sets up the inputs of a cost-model run and takes text and table output apart into strings that
 * tests can compare. The readers record a failure and return what they have instead of throwing,
 * so a caller sees both the message and the partial result.
 */
#include "testsupport/CostModelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "support/OpenedTable.h"
#include "support/Util.h"
#include "testsupport/TempProgramFolder.h"
#include "tools/SampleData.h"

namespace corvanta::test {

// Keeps empty fields: "a,,b" gives three, a closing comma adds an empty last one, and an empty
// line gives one empty field.
std::vector<std::string> CommaFields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    out.push_back(line.substr(start, comma - start));
  out.push_back(line.substr(start));
  return out;
}

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF: " << text.substr(start);
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // The split is at CR LF pairs only, so a lone CR or LF would still be inside the line.
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << "a bare line end";
    start = end + 2;
  }
  return lines;
}

std::vector<std::vector<std::string>> TableRows(const std::string& path, const std::vector<std::string>& fields) {
  std::vector<std::vector<std::string>> rows;
  const Code4 session = OpenData();
  {
    // The inner scope destroys the table object before CloseData ends the session it was opened
    // in.
    TOpenedTable table(mOpen(session, path, ""));
    if (!table) ADD_FAILURE() << path << " does not open";
    // A table that did not open starts with kDbError, so the loop is skipped and no rows are
    // returned.
    for (int rc = table ? d4top(table.get()) : kDbError; rc == kDbOk; rc = d4skip(table.get(), 1)) {
      std::vector<std::string>& row = rows.emplace_back();
      for (const std::string& f : fields) fetch(table.get(), f, row.emplace_back());
    }
  }
  CloseData(session);
  return rows;
}

void PrepareCostModel(TestCore& t, const std::string& bid) {
  t->AppendBidStatus(bid);
  t->CostModelProgram = "ot2tulix";
  t->CostModelPassword = "tarnbelk";
}

void PutSampleBidInRecv(TestCore& t) {
  std::string error;
  // A failed ASSERT leaves only this function, so the calling test runs on unless it checks for
  // the failure itself.
  ASSERT_TRUE(sample::MakeSampleBid(t.folder / "bid", error)) << error;
  for (const char* suffix : bidtables::kMovedSuffixes)
    ASSERT_TRUE(FileSys::CopyFile(t.folder / ("bid/" + sample::kSampleBid + suffix),
                                  bidtables::BidFile(t->RecvFolder, sample::kSampleBid, suffix), false));
}

void InstallRecordingCostModel(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  CopyFileTo(std::string(CORVANTA_TEST_FIXTURES) + "/costmodel/RecordingCostModel.sh", path);
}

}  // namespace corvanta::test
