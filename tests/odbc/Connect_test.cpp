/*
 * Checks how a TODBC recognises its driver, connects, notices a lost connection and ends
 * transactions. The first tests need no server; the fixtures each hold a TestDatabase, and one
 * test uses SQLite for behaviour MariaDB does not show. Connections are made by source name, by
 * settings file, by arguments and by a file of pairs, then proved by asking the server for its
 * current database. The transaction tests read through a second connection, since the writing one
 * would see its own uncommitted rows.
 */
#include "odbc/ODBC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "odbc/ODBCStatement.h"
#include "odbc/odbcini.h"
#include "testsupport/MariaDb.h"
#include "testsupport/TempDir.h"

using namespace corvanta;
using namespace corvanta::test;

TEST(DetectDriverKind, FirstKeywordInTheOrderWins) {
  struct Case {
    std::string text;
    TDriverKind expected;
  };
  const Case cases[] = {
      {"Oracle in OraClient11g_home1", dkOracle},
      {"Microsoft dBase Driver (*.dbf) for Oracle exports", dkOracle},  // oracle before dbf
      {"Microsoft Access dBASE Driver (*.dbf, *.ndx, *.mdx)", dkFoxPro},   // dbf before access
      {"MySQL ODBC 8.0 Unicode Driver", dkMySQL},
      {"SQL Server Native Client 11.0", dkSQLServer},
      {"sql native client", dkSQLServer},
      {"Firebird/InterBase(r) driver", dkFirebird},
      {"CodeBase ODBC", dkCodeBase},
      {"Microsoft Excel Driver (*.xls)", dkExcel},
      {"DRIVER={Microsoft Access Driver (*.mdb)}", dkAccess},
      {"MariaDB Unicode", dkExcel},  // no keyword: the kind stays as it was
  };
  TODBC odbc({}, "libcorvanta-no-such-odbc.so.2");  // the kind needs no driver manager
  for (const Case& c : cases) {
    // Setting Excel first gives each case a known starting kind, so the MariaDB row can show that
    // a text without a keyword changes nothing.
    odbc.DetectDriverKind("excel");
    odbc.DetectDriverKind(c.text);
    EXPECT_EQ(odbc.GetDriverKind(), c.expected) << c.text;
  }
}

// A state from the list is enough with an empty message. For the general state HY000 the message
// decides, and only the network request wording counts: the row that says the connection was lost
// is still not taken as a loss.
TEST(CheckConnectionLost, StatesOfClass08InTheListAndTheNetworkText) {
  struct Case {
    std::string state, message;
    bool lost;
  };
  const Case cases[] = {
      {"08S01", "", true},
      {"08001", "", true},
      {"08004", "", true},
      {"08007", "", true},
      {"08000", "", false},  // class 08, not in the list
      {"08S02", "", false},
      {"HY000", "Unable to complete network request to host \"db\".", true},
      {"HY000", "Lost connection to server during query", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that a loss found in one row cannot carry over into the next.
    TODBC odbc({}, "libcorvanta-no-such-odbc.so.2");
    odbc.CheckConnectionLost(c.state, c.message);
    EXPECT_EQ(odbc.ConnectionLost(), c.lost) << c.state << " " << c.message;
  }
}

class ConnectTest : public ::testing::Test {
 protected:
  TestDatabase db;
};

TEST_F(ConnectTest, ByDataSourceName) {
  ASSERT_TRUE(db.ok());
  TODBC odbc;
  ASSERT_TRUE(odbc.Connect(db.Dsn(), db.User(), db.Password(), "", true, "", ""));
  EXPECT_TRUE(odbc.Connected());
  EXPECT_FALSE(odbc.ConnectionLost());
  EXPECT_EQ(odbc.ConnectString(), "MariaDB Unicode") << "the source's driver description";
  EXPECT_EQ(odbc.GetDriverKind(), dkUnknown);
  // MariaDB lets any column be read in any order and its cursors refresh: no binding.
  EXPECT_FALSE(odbc.BindColumns());
  EXPECT_EQ(odbc.FileUsage(), 0);
  // The answer comes from the server, so it proves that the session is in the test's own database
  // and not merely that Connect returned true.
  EXPECT_EQ(QueryValue(odbc, "select database() from dual"), db.Name());
  // Connecting again changes nothing.
  EXPECT_TRUE(odbc.Connect("other", "", "", "", false, "", ""));
  // The second call returned true although it named another source, so the database is asked for
  // again to show that the first session is still in use.
  EXPECT_EQ(QueryValue(odbc, "select database() from dual"), db.Name());
}

TEST_F(ConnectTest, ListDataSources) {
  ASSERT_TRUE(db.ok());
  TODBC odbc;
  // The old entry shows that the list is replaced, not appended to.
  std::vector<std::string> list = {"stale"};
  odbc.ListDataSources(true, &list, nullptr);
  EXPECT_NE(std::find(list.begin(), list.end(), db.Dsn()), list.end());
  EXPECT_EQ(std::find(list.begin(), list.end(), "stale"), list.end());
  // False lists the installed drivers instead of the data sources.
  odbc.ListDataSources(false, &list, nullptr);
  EXPECT_NE(std::find(list.begin(), list.end(), "MariaDB Unicode"), list.end());

  // The lookup string works both ways: a source name goes in and its driver's description comes
  // out. A name that is not found is left as it was, and the list may be null when only the lookup
  // is wanted.
  std::string lookup = db.Dsn();
  odbc.ListDataSources(true, &list, &lookup);
  EXPECT_EQ(lookup, "MariaDB Unicode");
  lookup = "not-a-source";
  odbc.ListDataSources(true, nullptr, &lookup);
  EXPECT_EQ(lookup, "not-a-source");
}

TEST_F(ConnectTest, TheProgramsCallWithTheSettingsFile) {
  ASSERT_TRUE(db.ok());
  TempDir program;
  WriteFile(program / "RAZERUZ.ini", "[ODBC Parameters]\nDNS Name=" + db.Dsn() + "\nUser Name=" + db.User() +
                                         "\nPassword=" + db.Password() + "\n");
  std::string dataSource, user, password;
  // The second settings file does not exist, so the values can only come from the one written in
  // the program folder.
  ReadODBCSettings(program.path(), program / "none.ini", dataSource, user, password);
  TODBC odbc;
  EXPECT_TRUE(odbc.Connect(dataSource, user, password, "", true, "", ""));

  // Settings without a data source: refused before the driver manager is asked.
  TODBC empty;
  // A kind is set beforehand, otherwise the reset checked below could not be told from the initial
  // value.
  empty.DetectDriverKind("oracle");
  EXPECT_FALSE(empty.Connect("", "", "", "", true, "", ""));
  EXPECT_FALSE(empty.Connected());
  EXPECT_EQ(empty.GetDriverKind(), dkUnknown) << "a failed connect resets the kind";
  EXPECT_EQ(empty.Conn(), nullptr);

  // A name that SQLConnect refuses (wrong password): the string attempt is refused too.
  TODBC refused;
  // Only the password is wrong, so the refusal cannot come from an unknown source or user.
  EXPECT_FALSE(refused.Connect(db.Dsn(), db.User(), "wrong", "", true, "", ""));
}

TEST_F(ConnectTest, ByConnectionStringFromTheArguments) {
  ASSERT_TRUE(db.ok());
  TODBC odbc;
  const std::string server = "SERVER=127.0.0.1;PORT=" + std::to_string(db.server().port);
  // The source name is empty and the driver is named, so the connection string is built from the
  // arguments: driver, login, database, and the server and port pairs passed as extra text.
  ASSERT_TRUE(odbc.Connect("", db.User(), db.Password(), db.Name(), true, "MariaDB Unicode", server));
  EXPECT_EQ(QueryValue(odbc, "select database() from dual"), db.Name());
  // The completed connection string is kept (never shown) and names the driver.
  EXPECT_NE(odbc.ConnectString().find("MariaDB Unicode"), std::string::npos);
}

TEST_F(ConnectTest, ByPairsFromAFileNamedAsTheDataSource) {
  ASSERT_TRUE(db.ok());
  TempDir dir;
  // The file's own UID is followed by the arguments' login, which the driver takes.
  WriteFile(dir / "corvanta.dsn", "[ODBC]\nDriver=MariaDB Unicode\nSERVER=127.0.0.1\nPORT=" +
                                      std::to_string(db.server().port) + "\nDATABASE=" + db.Name() +
                                      "\nUID=nobody\n");
  TODBC odbc;
  // The path stands where a source name would. Database and password are given in different
  // places, one in the file and one as an argument, so both must reach the driver.
  ASSERT_TRUE(odbc.Connect(dir / "corvanta.dsn", db.User(), db.Password(), "", true, "", ""));
  EXPECT_EQ(QueryValue(odbc, "select database() from dual"), db.Name());
}

TEST(ConnectSqlite, CompletedStringIsCutWhereTheBufferEnds) {
  PinDriverManager();
  TempDir dir;
  // SQLite echoes every key of its own: two long paths make its answer longer than the
  // 1023-byte buffer. (It keeps at most about 500 bytes of each value.)
  const std::string folder = dir / (std::string(200, 'd') + "/" + std::string(200, 'e'));
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/long.db";
  TODBC odbc;
  ASSERT_TRUE(odbc.Connect("", "", "", file, true, "SQLite3", "Tracefile=" + folder + "/trace.txt"));
  EXPECT_TRUE(odbc.BindColumns()) << "SQLite's cursors cannot refresh: columns are bound";
  // 1022 characters are what a 1023-byte buffer holds beside its terminating null. The start is
  // compared as well, to show that the cut falls at the end.
  EXPECT_EQ(odbc.ConnectString().size(), 1022u);
  EXPECT_TRUE(odbc.ConnectString().starts_with("DSN=;Database=" + file + ";")) << odbc.ConnectString();
}

class TransactionTest : public ::testing::Test {
 protected:
  // Opens a new connection for each count, so it sees only what has been committed by then. The
  // leading zero lets an empty answer count as 0, where stoi would throw; "1" becomes "01" and
  // still reads as 1.
  int Rows(const std::string& link) {
    auto other = db.Connect(false);
    return std::stoi("0" + QueryValue(*other, "select count(*) from BidStatus where bid_link='" + link + "'"));
  }
  // The statement is destroyed on return while the transaction stays open, so the row's fate rests
  // on the EndTransaction call that follows.
  bool Insert(TODBC& odbc, const std::string& link) {
    TODBCStatement writer(odbc, false, false);
    return writer.DoSQL("insert into BidStatus (bid_link, created) values ('" + link + "', sysdate)");
  }
  TestDatabase db;
};

TEST_F(TransactionTest, CommitAndRollbackAsSeenFromAnotherConnection) {
  ASSERT_TRUE(db.ok());
  auto odbc = db.Connect(true);
  ASSERT_TRUE(Insert(*odbc, "BID0000000001"));
  EXPECT_EQ(Rows("BID0000000001"), 0) << "manual commit: not visible before the commit";
  EXPECT_TRUE(odbc->EndTransaction(true));
  EXPECT_EQ(Rows("BID0000000001"), 1);

  ASSERT_TRUE(Insert(*odbc, "BID0000000002"));
  // False rolls back. The call still returns true, as the result tells whether ending the
  // transaction worked, not which way it ended.
  EXPECT_TRUE(odbc->EndTransaction(false));
  EXPECT_EQ(Rows("BID0000000002"), 0);
  // The next transaction starts with the next statement.
  ASSERT_TRUE(Insert(*odbc, "BID0000000003"));
  EXPECT_TRUE(odbc->EndTransaction(true));
  EXPECT_EQ(Rows("BID0000000003"), 1);
}

// The statement deliberately outlives its connection. The row was never committed by hand, so
// finding it afterwards shows that the destructor did so, and the statement must then know that
// its handle is gone.
TEST_F(TransactionTest, DestroyingTheConnectionCommits) {
  ASSERT_TRUE(db.ok());
  auto odbc = db.Connect(true);
  auto statement = std::make_unique<TODBCStatement>(*odbc, false, false);
  ASSERT_TRUE(statement->DoSQL("insert into BidStatus (bid_link) values ('BID0000000004')"));
  // The statement is still registered; the connection releases it first.
  odbc.reset();
  EXPECT_EQ(Rows("BID0000000004"), 1);
  EXPECT_FALSE(statement->Allocated());
  EXPECT_FALSE(statement->DoSQL("select 1 from dual")) << "a released statement fails every call";
}

// With no connection there is nothing to end, and that counts as success for commit and rollback
// alike.
TEST_F(TransactionTest, EndTransactionWithoutConnectionIsTrue) {
  TODBC odbc;
  EXPECT_TRUE(odbc.EndTransaction(true));
  EXPECT_TRUE(odbc.EndTransaction(false));
}
