/*
 * Checks how the login settings are read from ini files and how an ODBC connection string is put
 * together. ReadODBCSettings takes its three values from a file in the program's folder or else
 * from a fallback file. ConnectStringFromFile turns the [ODBC] section of a file into pairs, and
 * BuildConnectString starts from such pairs when its data source names a file that has them,
 * otherwise from its arguments alone. Tests that need files write them into a TempDir of their
 * own.
 */
#include <gtest/gtest.h>

#include "odbc/ConnectString.h"
#include "odbc/odbcini.h"
#include "testsupport/TempDir.h"

using namespace corvanta;
using corvanta::test::TempDir;
using corvanta::test::WriteFile;

namespace {

struct Settings {
  // Filled with "x" so that an expected empty value proves the reader cleared it and did not just
  // leave it untouched.
  std::string dataSource = "x", user = "x", password = "x";
  bool operator==(const Settings&) const = default;
};

// The folder is searched for the settings file, while fallback is the full path of one.
Settings Read(const std::string& folder, const std::string& fallback) {
  Settings s;
  ReadODBCSettings(folder, fallback, s.dataSource, s.user, s.password);
  return s;
}

}  // namespace

// Both files hold all three keys, so a value taken from the wrong one would show up as fallback,
// fb or fbpw.
TEST(ReadODBCSettings, FileBesideTheProgramWinsOverTheFallback) {
  TempDir dir;
  WriteFile(dir / "etc/RAZERUZ.ini", "[ODBC Parameters]\nDNS Name=fallback\nUser Name=fb\nPassword=fbpw\n");
  // Names of file, section and keys in any letter case; keys hold blanks.
  WriteFile(dir / "prog/razeruz.INI", "[odbc parameters]\ndns name = Corvanta DB\nUSER NAME=bids\npassword=s3cret\n");
  EXPECT_EQ(Read(dir / "prog", dir / "etc/RAZERUZ.ini"), (Settings{"Corvanta DB", "bids", "s3cret"}));
}

TEST(ReadODBCSettings, FallbackAndMissingValues) {
  TempDir dir;
  WriteFile(dir / "etc/RAZERUZ.ini", "[ODBC Parameters]\nDNS Name=fallback\nUser Name=fb\n");
  // The folder prog was never created, which must lead to the fallback just as a missing file
  // does.
  EXPECT_EQ(Read(dir / "prog", dir / "etc/RAZERUZ.ini"), (Settings{"fallback", "fb", ""}))
      << "no Password key: empty password, the rest read";
  EXPECT_EQ(Read(dir / "prog", dir / "etc/none.ini"), (Settings{"", "", ""}));
  WriteFile(dir / "other/RAZERUZ.ini", "[Other]\nDNS Name=x\n");
  // The file is found, but its DNS Name stands in another section and must not be used.
  EXPECT_EQ(Read(dir / "other", ""), (Settings{"", "", ""}));
}

TEST(ReadODBCSettings, ReadsAnewAtEveryCall) {
  TempDir dir;
  WriteFile(dir / "RAZERUZ.ini", "[ODBC Parameters]\nDNS Name=first\n");
  EXPECT_EQ(Read(dir.path(), "").dataSource, "first");
  // Same path, new content: a reader that cached the file would still answer "first".
  WriteFile(dir / "RAZERUZ.ini", "[ODBC Parameters]\nDNS Name=second\n");
  EXPECT_EQ(Read(dir.path(), "").dataSource, "second");
}

TEST(ConnectStringFromFile, PairsInFileOrderWithDriverBraces) {
  TempDir dir;
  struct Case {
    std::string file;
    std::string expected;
  };
  // Keys keep their letter case and an empty value stays as "Empty=", whereas BuildConnectString
  // leaves out empty arguments.
  const Case cases[] = {
      {"[ODBC]\nDriver=MariaDB Unicode\nSERVER=127.0.0.1\nEmpty=\nUID=fileuser\n",
       "Driver={MariaDB Unicode};SERVER=127.0.0.1;Empty=;UID=fileuser"},
      {"[ODBC]\nDRIVER=SQLite3\n", "DRIVER=SQLite3"},                         // no blank, no braces
      {"[ODBC]\ndriver={SQLite 3}\n", "driver={{SQLite 3}}"},                  // braces and a blank: a second pair
      {"[ODBC]\nDatabase=my file.db\n", "Database=my file.db"},               // only DRIVER gets braces
      {"[Other]\nDriver=x\n", ""},
  };
  for (const Case& c : cases) {
    WriteFile(dir / "dsn.ini", c.file);
    EXPECT_EQ(ConnectStringFromFile(dir / "dsn.ini"), c.expected) << c.file;
  }
  EXPECT_EQ(ConnectStringFromFile(dir / "missing.ini"), "");
}

TEST(BuildConnectString, PairsInOrderAndEmptyValuesLeftOut) {
  struct Case {
    std::string dataSource, user, password, database;
    TDriverKind kind;
    std::string driver, extra, expected;
  };
  // The order is DSN, DRIVER, database, UID, PWD, extra, and DRIVER is written even when empty.
  // The driver kind picks the database key: DBQ for Oracle and CodeBase, SourceDB for FoxPro,
  // Database for MySQL and unknown kinds.
  const Case cases[] = {
      // The system's call with empty settings: only an empty pair of braces.
      {"", "", "", "", dkUnknown, "", "", "DRIVER={}"},
      {"corvanta", "bids", "pw", "", dkUnknown, "", "", "DSN=corvanta;DRIVER={};UID=bids;PWD=pw"},
      {"corvanta", "", "pw", "", dkUnknown, "", "", "DSN=corvanta;DRIVER={};PWD=pw"},
      {"corvanta", "bids", "", "", dkUnknown, "", "", "DSN=corvanta;DRIVER={};UID=bids"},
      {"", "", "", "db", dkOracle, "Oracle", "", "DRIVER={Oracle};DBQ=db"},
      {"", "", "", "db", dkCodeBase, "CodeBase", "", "DRIVER={CodeBase};DBQ=db"},
      {"", "", "", "db", dkFoxPro, "FoxPro", "", "DRIVER={FoxPro};SourceDB=db"},
      {"", "", "", "db", dkMySQL, "x", "", "DRIVER={x};Database=db"},
      {"", "u", "", "db", dkUnknown, "SQLite3", "Timeout=5", "DRIVER={SQLite3};Database=db;UID=u;Timeout=5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildConnectString(c.dataSource, c.user, c.password, c.database, c.kind, c.driver, c.extra),
              c.expected);
}

TEST(BuildConnectString, FilePairsThenTheLoginOfTheArguments) {
  TempDir dir;
  WriteFile(dir / "dsn.ini", "[ODBC]\nDriver=MariaDB Unicode\nUID=fileuser\n");
  // With pairs from a file, the database and driver arguments are dropped; only the login and the
  // extra text are appended, so UID appears twice, the file's first.
  EXPECT_EQ(BuildConnectString(dir / "dsn.ini", "bids", "pw", "db", dkUnknown, "ignored", "X=1"),
            "Driver={MariaDB Unicode};UID=fileuser;UID=bids;PWD=pw;X=1");
  // A file without the section counts as no file.
  WriteFile(dir / "empty.ini", "[Other]\n");
  // With no pairs to use, the path itself is taken as an ordinary data source name.
  EXPECT_EQ(BuildConnectString(dir / "empty.ini", "", "", "", dkUnknown, "", ""),
            "DSN=" + (dir / "empty.ini") + ";DRIVER={}");
}
