// A database server that stops in the middle of an export, on a private server of its own (the
// run's shared server stays up).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "odbc/ODBC.h"
#include "rater/RaterCore.h"
#include "testsupport/ExportDb.h"
#include "testsupport/MariaDb.h"
#include "testsupport/ProcessedBid.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {
namespace {

// Starts a private database server, points ODBCINI at it and stops it from inside the export's
// progress hook. The export must then return false, report the lost connection, leave the stamps
// empty and release the global connection. A second export, with the server still down, must fail
// at connecting.
TEST(ServerStoppedDb, TheExportFailsWithoutCrashingAndStampsNothing) {
  TempDir dir;
  const std::string folder = dir / "server";
  const std::string scripts = SourceDir() + "/scripts/";
  ASSERT_EQ(RunProgram({scripts + "start-mariadb", folder}, "", dir / "start.log"), 0) << ReadFile(dir / "start.log");
  MariaDbServer server;
  ASSERT_TRUE(server.Load(folder));
  const char* previous = std::getenv("ODBCINI");
  // Copied because the pointer from getenv may no longer be valid once setenv changes the
  // variable.
  const std::string kept = previous ? previous : "";
  ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
  {
    // The inner block destroys the core before ODBCINI is put back.
    TestCore c;
    WriteFile(c.folder / "RAZERUZ.ini", "[ODBC Parameters]\r\nDNS Name=corvanta\r\nUser Name=" + server.user +
                                            "\r\nPassword=" + server.password + "\r\n");
    ProcessedBid("pb1001").Write(c->RatedFolder, c->ResultsFolder);
    c->AppendBidStatus("pb1001");
    bool stopped = false;
    c.pump = [&] {
      // The flag makes the hook stop the server once, however often it is called afterwards.
      if (!stopped && ProgressPast(c.memo->Last(), "pb1001", 15)) {
        stopped = true;
        EXPECT_EQ(RunProgram({scripts + "stop-mariadb", folder}), 0);
      }
    };
    EXPECT_FALSE(c->ConvertToSql("pb1001"));
    // Without this check, an export that failed before reaching the stop would pass as well.
    EXPECT_TRUE(stopped);
    const auto& lines = c.memo->Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"Connection to the database lost", "NOT Converted to SQL! - pb1001"}));
    EXPECT_EQ(c.BidStatusRows({"sql", "bid_link"}), (std::vector<std::vector<std::string>>{{"", ""}}));
    EXPECT_EQ(GlobalODBC, nullptr);
    // The next export finds no server and says so.
    c.pump = nullptr;
    EXPECT_FALSE(c->ConvertToSql("pb1001"));
    EXPECT_EQ(c.memo->Last(), "(Check the RAZERUZ.ini file?)");
  }
  // A variable that was not set is removed again, since an empty value is not the same as none.
  if (previous)
    ::setenv("ODBCINI", kept.c_str(), 1);
  else
    ::unsetenv("ODBCINI");
  RunProgram({scripts + "stop-mariadb", folder});
}

}  // namespace
}  // namespace corvanta::test
