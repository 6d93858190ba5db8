#pragma once
#include <string>

#include "testsupport/TempDir.h"

namespace corvanta::test {

// A program folder of its own for one test, in a temporary directory: the build's rating
// engine and cost-model stand-in (a link), the source's default settings file, and with
// withExecutable also the program itself.
// Everything else (Data/, the working folders) the test or the program makes.
class TempProgramFolder {
 public:
  explicit TempProgramFolder(bool withExecutable = false);

  const std::string& path() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }
  std::string DataFolder() const { return dir_ / "Data"; }
  // The settings file "KivBids.Ini" of this folder.
  std::string SettingsFile() const { return dir_ / "KivBids.Ini"; }

  // The build's complete program folder, and a file of the build beside it ("lib/x.so").
  static std::string BuildProgramFolder();
  static std::string BuildFile(const std::string& relative);

 private:
  TempDir dir_;
};

// Copies a file, keeping its permission bits; fails the test on error.
void CopyFileTo(const std::string& from, const std::string& to);

}  // namespace corvanta::test
