#pragma once
#include <memory>
#include <string>
#include <vector>

#include "odbc/ODBC.h"
#include "testsupport/MariaDb.h"
#include "testsupport/TempDir.h"

namespace corvanta::test {

// A real ODBC driver that the shared statement tests run against. The two take different
// paths: MariaDB's driver lets statements read values with SQLGetData, SQLite's makes them
// bind a buffer to every column.
class OdbcBackend {
 public:
  virtual ~OdbcBackend() = default;
  // Connects a new connection object to an empty database of this test.
  virtual std::unique_ptr<TODBC> Connect() = 0;
  // The statements of this driver bind their columns.
  virtual bool BindsColumns() const = 0;
};

// Backend names for INSTANTIATE_TEST_SUITE_P: "MariaDB", "SQLite".
const std::vector<std::string>& OdbcBackendNames();
std::unique_ptr<OdbcBackend> MakeOdbcBackend(const std::string& name);

}  // namespace corvanta::test
