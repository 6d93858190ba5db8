#include "testsupport/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/MariaDb.h"

namespace corvanta::test {

TempProgramFolder::TempProgramFolder(bool withExecutable) {
  const std::string build = BuildProgramFolder();
  CopyFileTo(build + "/ZOVRator.so", dir_ / "ZOVRator.so");
  // The default settings as the source holds them: the build's copy is an operator's once
  // placed, and a build never replaces it.
  CopyFileTo(SourceDir() + "/app/KivBids.Ini", dir_ / "KivBids.Ini");
  // The default settings name the cost-model stand-in beside the executable.
  std::filesystem::create_symlink(build + "/ot2tulix", dir_ / "ot2tulix");
  if (withExecutable) CopyFileTo(build + "/corvanta", dir_ / "corvanta");
}

std::string TempProgramFolder::BuildProgramFolder() { return CORVANTA_TEST_PROGRAM_DIR; }

std::string TempProgramFolder::BuildFile(const std::string& relative) {
  return std::filesystem::path(CORVANTA_TEST_PROGRAM_DIR).parent_path().string() + "/" + relative;
}

void CopyFileTo(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << "cannot copy " << from << " to " << to << ": " << ec.message();
}

}  // namespace corvanta::test
