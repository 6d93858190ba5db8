// The driver manager reads ODBCSYSINI once per process: this test has a process of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "odbc/ODBC.h"
#include "testsupport/MariaDb.h"
#include "testsupport/TempDir.h"

using namespace corvanta;
using namespace corvanta::test;

// With neither a data-source name nor a driver name the driver manager would load the first
// driver it lists: SQLite then opens a file named "DRIVER={}" in the working folder.
TEST(ConnectRefused, NeitherDataSourceNorDriverNeverReachesADriver) {
  PinDriverManager();
  TempDir dir;
  WriteFile(dir / "odbcinst.ini", "[SQLite3]\nDriver=libsqlite3odbc.so\n\n[MariaDB Unicode]\nDriver=libmaodbc.so\n");
  const char* previous = std::getenv("ODBCSYSINI");
  const std::string saved = previous ? previous : "";
  ::setenv("ODBCSYSINI", dir.path().c_str(), 1);
  const auto folder = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());

  for (const std::string& extra : {std::string(), std::string("Timeout=100")}) {
    TODBC odbc;
    odbc.DetectDriverKind("oracle");
    EXPECT_FALSE(odbc.Connect("", "user", "secret", "", true, "", extra)) << extra;
    EXPECT_EQ(odbc.GetDriverKind(), dkUnknown) << "a refused connect resets the kind";
    EXPECT_EQ(odbc.Conn(), nullptr);
  }
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename() != "odbcinst.ini") made.push_back(entry.path().filename());
  EXPECT_TRUE(made.empty()) << made.front();

  std::filesystem::current_path(folder);
  if (previous)
    ::setenv("ODBCSYSINI", saved.c_str(), 1);
  else
    ::unsetenv("ODBCSYSINI");
}
