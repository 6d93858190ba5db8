#include <gtest/gtest.h>

#include "odbc/ODBCStatement.h"
#include "testsupport/MariaDb.h"
#include "testsupport/TempDir.h"

using namespace corvanta;
using namespace corvanta::test;

// Stops a server of its own in the middle of a session; the run's shared server stays up.
TEST(LostConnection, StoppingTheServerMarksTheConnectionLost) {
  TempDir dir;
  const std::string folder = dir / "server";
  const std::string scripts = SourceDir() + "/scripts/";
  ASSERT_EQ(RunProgram({scripts + "start-mariadb", folder}, "", dir / "start.log"), 0) << ReadFile(dir / "start.log");
  MariaDbServer server;
  ASSERT_TRUE(server.Load(folder));

  {
    TODBC odbc;
    ASSERT_TRUE(odbc.Connect("", server.user, server.password, "corvanta", true, "MariaDB Unicode",
                             "SERVER=127.0.0.1;PORT=" + std::to_string(server.port)));
    TODBCStatement s(odbc, false, false);
    ASSERT_TRUE(s.DoSQL("insert into BidStatus (bid_link) values ('BID0000000001')"));
    EXPECT_FALSE(odbc.ConnectionLost());

    ASSERT_EQ(RunProgram({scripts + "stop-mariadb", folder}), 0);
    EXPECT_FALSE(s.DoSQL("select count(*) from BidStatus"));
    std::string text;
    ASSERT_TRUE(s.GetErrorText(1, text));
    EXPECT_TRUE(odbc.ConnectionLost()) << text;
    EXPECT_FALSE(odbc.EndTransaction(true));
    // Destroying the objects afterwards must not hang or crash.
  }
  RunProgram({scripts + "stop-mariadb", folder});
}
