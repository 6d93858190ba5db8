#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "odbc/ODBC.h"
#include "testsupport/MariaDb.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {

// The rows of a query, each value as text as FieldAsString reads it (trimmed, NULL as "");
// empty when the query fails or finds nothing.
using Rows = std::vector<std::vector<std::string>>;
Rows QueryRows(TODBC& odbc, const std::string& sql);

// True when line is the export's progress line of the bid at or past shipment row `row`
// ("Convert to SQL - <bid> <n>", n >= row). Messages reach the window at most every 10 ms, so
// a test that acts in the middle of an export cannot count on meeting one given line.
inline bool ProgressPast(const std::string& line, const std::string& bid, int row) {
  const std::string prefix = "Convert to SQL - " + bid + " ";
  if (line.rfind(prefix, 0) != 0) return false;
  const std::string n = line.substr(prefix.size());
  return !n.empty() && n.find_first_not_of("0123456789") == std::string::npos && std::stoi(n) >= row;
}

// Loads db/BidServices.sql (the services of the sample catalogue) into the test's database.
bool LoadBidServices(const TestDatabase& db);

// Writes "RAZERUZ.ini" into the program folder with the database's data source and login.
void WriteOdbcSettings(const std::string& programFolder, const TestDatabase& db);

// A core whose exports reach a database of its own: the services seeded, "RAZERUZ.ini" in its
// program folder, and a second connection that reads what the export stored.
class ExportDbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::string Value(const std::string& sql) { return QueryValue(*reader, sql); }

  TestDatabase db;
  TestCore c;
  std::unique_ptr<TODBC> reader;
};

}  // namespace corvanta::test
