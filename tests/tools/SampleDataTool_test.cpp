/*
 * Runs the built program as a process of its own and checks what its caller sees: the exit code,
 * the message on the error output and the files left behind. Exit code 0 is success, 1 a folder
 * that could not be made and 2 a wrong number of arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FileSys.h"
#include "testsupport/Process.h"
#include "testsupport/TempDir.h"
#include "tools/SampleData.h"

namespace corvanta::sample {
namespace {

using test::ReadFile;
using test::TempDir;

// Runs the tool with the arguments; its exit code, its error output in `errors`.
int RunTool(const std::vector<std::string>& arguments, const std::string& errFile, std::string& errors) {
  std::vector<std::string> argv = {CORVANTA_MAKE_SAMPLE_DATA};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const int status = test::RunProgram(argv, "", "", errFile);
  // Replaces the text of the run before, so a check on `errors` concerns the latest run.
  errors = ReadFile(errFile);
  return status;
}

TEST(SampleDataTool, WritesTheDataFolderAndTheSampleBid) {
  TempDir dir;
  std::string errors;
  ASSERT_EQ(RunTool({dir / "Data", dir / "Bid"}, dir / "err", errors), 0) << errors;
  for (const char* table : {"Services.dbf", "Country.dbf", "Country.cdx", "Postal.cdx", "Uszip.cdx",
                            "Uspostal.cdx", "Results.dbf", "ShipmentData.dbf", "BidStatus.cdx"})
    EXPECT_TRUE(FileSys::FileExists(dir / "Data" + "/" + table)) << table;
  for (const char* file : {"Head.dbf", "Head.fpt", "Tail.dbf"})
    EXPECT_TRUE(FileSys::FileExists(dir / "Bid" + "/" + kSampleBid + file)) << file;
  // One pair for each of the bid's three files: Head.dbf, Head.fpt and Tail.dbf.
  EXPECT_EQ(FileSys::ListFiles(dir / "Bid/intake", "*.fnm").size(), 3u);
  EXPECT_EQ(FileSys::ListFiles(dir / "Bid/intake", "*.DMT").size(), 3u);
}

TEST(SampleDataTool, WithoutABidFolderWritesOnlyTheData) {
  TempDir dir;
  std::string errors;
  ASSERT_EQ(RunTool({dir / "Data"}, dir / "err", errors), 0) << errors;
  EXPECT_TRUE(FileSys::FileExists(dir / "Data/Services.dbf"));
  // "err" is the captured error output itself. Any bid file written beside the data folder would
  // appear in this list.
  EXPECT_EQ(FileSys::ListFiles(dir.path()), (std::vector<std::string>{"err"}));
}

TEST(SampleDataTool, BadArgumentsAndFoldersFailWithAMessage) {
  TempDir dir;
  std::string errors;
  EXPECT_EQ(RunTool({}, dir / "err", errors), 2);
  EXPECT_NE(errors.find("usage: make-sample-data DATA_FOLDER [BID_FOLDER]"), std::string::npos) << errors;
  EXPECT_EQ(RunTool({"a", "b", "c"}, dir / "err", errors), 2);

  // The data folder can be made, so the failure comes from the bid folder, whose place is taken by
  // a file.
  test::WriteFile(dir / "Blocked", "a file where the bid folder should be");
  EXPECT_EQ(RunTool({dir / "Data", dir / "Blocked"}, dir / "err", errors), 1);
  EXPECT_NE(errors.find(dir / "Blocked"), std::string::npos) << errors;
}

}  // namespace
}  // namespace corvanta::sample
