/*
 * Gives export tests a seeded database, the settings that lead the program to it, and a separate
 * connection to read the results. SetUp runs these steps in order, and a failed assertion ends it
 * early.
 */
#include "testsupport/ExportDb.h"

#include "odbc/ODBCStatement.h"
#include "odbc/odbcini.h"
#include "testsupport/TempDir.h"

namespace corvanta::test {

Rows QueryRows(TODBC& odbc, const std::string& sql) {
  Rows rows;
  TODBCStatement statement(odbc, true, false);
  if (!statement.DoSQL(sql)) return rows;
  // DoSQL already stands on the first row, so the row is read before the first skip.
  do {
    std::vector<std::string> row;
    for (std::int32_t i = 0; i < statement.Columns().Count(); ++i) row.push_back(statement.GetString(i));
    rows.push_back(std::move(row));
  } while (statement.dbSkip(fdNext, 1));
  return rows;
}

bool LoadBidServices(const TestDatabase& db) {
  return db.server().AdminFile(SourceDir() + "/db/BidServices.sql", db.Name());
}

void WriteOdbcSettings(const std::string& programFolder, const TestDatabase& db) {
  WriteFile(programFolder + "/" + kODBCSettingsFile, "[ODBC Parameters]\r\nDNS Name=" + db.Dsn() +
                                                         "\r\nUser Name=" + db.User() +
                                                         "\r\nPassword=" + db.Password() + "\r\n");
}

void ExportDbTest::SetUp() {
  // Must come first: without a server the calls below would go through a null pointer.
  ASSERT_TRUE(db.ok());
  ASSERT_TRUE(LoadBidServices(db));
  WriteOdbcSettings(c.folder.path(), db);
  reader = db.Connect(false);
}

}  // namespace corvanta::test
