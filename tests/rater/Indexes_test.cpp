// Start-up's index check on the two tables of the data folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Util.h"
#include "testsupport/TestWindow.h"

using namespace corvanta;
using corvanta::test::TestWindow;

namespace {

// Makes an empty table with one text field and the given tags (none: no index file).
void MakeTable(const std::string& path, const char* field, const Tag4Info* tags) {
  // The helper opens and closes a session of its own, so the table is no longer held open when
  // start-up looks at it. The field list ends at the entry with a null name, as do the tag lists
  // passed in.
  const Code4 s = OpenData();
  const Field4Info fields[] = {{field, 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
  const Data4 t = d4create(s, path.c_str(), fields, tags);
  ASSERT_NE(t, 0u) << path;
  d4close(t);
  CloseData(s);
}

// True only if the table opens with that tag. After the close t serves just as a number to compare
// with 0.
bool OpensWithTag(const std::string& path, const std::string& tag) {
  const Code4 s = OpenData();
  const Data4 t = mOpen(s, path, tag);
  if (t) d4close(t);
  CloseData(s);
  return t != 0;
}

}  // namespace

TEST(StartupIndexes, TheTagsAreCreatedOrAddedToAnExistingIndex) {
  TestWindow t;
  const std::string data = t.folder.DataFolder() + "/";
  std::filesystem::create_directories(data);
  MakeTable(data + "USpostal", "POSTAL", nullptr);
  // BidStatus starts with an index that lacks the wanted tag, USpostal with no index at all, which
  // covers both adding a tag and creating the file.
  const Tag4Info other[] = {{"Other", "local_bid", nullptr, 0, 1}, {nullptr, nullptr, nullptr, 0, 0}};
  MakeTable(data + "BidStatus", "LOCAL_BID", other);
  ASSERT_FALSE(std::filesystem::exists(data + "USpostal.cdx"));
  ASSERT_TRUE(std::filesystem::exists(data + "BidStatus.cdx"));
  // Start-up must be what adds the tag, so it has to be absent beforehand. This also shows that
  // opening with an unknown tag fails, without which the checks below would prove nothing.
  ASSERT_FALSE(OpensWithTag(data + "BidStatus", "Bid"));

  t.Start();
  EXPECT_TRUE(t.dialogs->Calls().empty());
  EXPECT_TRUE(OpensWithTag(data + "USpostal", "ZIP"));
  EXPECT_TRUE(OpensWithTag(data + "BidStatus", "Bid"));
  EXPECT_TRUE(OpensWithTag(data + "BidStatus", "Other")) << "the existing index keeps its tags";
  t.Stop();
}

TEST(StartupIndexes, ADamagedOrMissingTableIsNoMatter) {
  TestWindow t;
  // Plain text stands where USpostal's header should be, and the test creates no BidStatus table
  // itself. Start-up must still finish and show no dialog.
  corvanta::test::WriteFile(t.folder.DataFolder() + "/USpostal.dbf", "not a table");
  t.Start();
  EXPECT_TRUE(t->StartedUp());
  EXPECT_TRUE(t.dialogs->Calls().empty());
  EXPECT_NE(t.DayLog().find("Scanning: "), std::string::npos);
}
