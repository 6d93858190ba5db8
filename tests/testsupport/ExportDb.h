#pragma once
#include <string>
#include <vector>

#include "odbc/ODBC.h"
#include "testsupport/MariaDb.h"

namespace corvanta::test {

// The rows of a query, each value as text as FieldAsString reads it (trimmed, NULL as "");
// empty when the query fails or finds nothing.
using Rows = std::vector<std::vector<std::string>>;
Rows QueryRows(TODBC& odbc, const std::string& sql);

// Loads db/BidServices.sql (the services of the sample catalogue) into the test's database.
bool LoadBidServices(const TestDatabase& db);

// Writes "RAZERUZ.ini" into the program folder with the database's data source and login.
void WriteOdbcSettings(const std::string& programFolder, const TestDatabase& db);

}  // namespace corvanta::test
