// The build's default settings file: placed, owner-only, only where none exists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "testsupport/MariaDb.h"
#include "testsupport/Process.h"
#include "testsupport/TempDir.h"

namespace corvanta::test {
namespace {

const std::string kSourceDir = SourceDir();

// The build's placing step, run on a program folder of the test's own.
int Place(const std::string& destination) {
  return RunProgram({"cmake", "-DSOURCE=" + kSourceDir + "/app/KivBids.Ini", "-DDESTINATION=" + destination, "-P",
                     kSourceDir + "/cmake/PlaceIfMissing.cmake"});
}

TEST(DefaultSettings, PlacedOwnerOnlyWhereNoneIsAndNeverOverAnOperatorsFile) {
  TempDir dir;
  const std::string ini = dir / "bin/KivBids.Ini";
  ASSERT_EQ(Place(ini), 0);
  EXPECT_EQ(ReadFile(ini), ReadFile(kSourceDir + "/app/KivBids.Ini"));
  struct stat st {};
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "it holds the cost-model password";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "bin"), {}), 1) << "nothing left beside it";

  const std::string applied = "[SMTP]\r\nHost=relay\r\n";
  WriteFile(ini, applied);
  ASSERT_EQ(Place(ini), 0);
  EXPECT_EQ(ReadFile(ini), applied);
}

}  // namespace
}  // namespace corvanta::test
