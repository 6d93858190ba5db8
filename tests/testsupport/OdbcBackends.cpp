#include "testsupport/OdbcBackends.h"

#include <gtest/gtest.h>

namespace corvanta::test {

namespace {

// The run's MariaDB, one database per test, reached by data-source name.
class MariaDbBackend : public OdbcBackend {
 public:
  std::unique_ptr<TODBC> Connect() override { return db_.Connect(true); }
  bool BindsColumns() const override { return false; }

 private:
  TestDatabase db_;
};

// A SQLite file in a temporary folder, reached by a connection string made from the driver
// name and the file's path.
class SqliteBackend : public OdbcBackend {
 public:
  SqliteBackend() { PinDriverManager(); }
  std::unique_ptr<TODBC> Connect() override {
    auto odbc = std::make_unique<TODBC>();
    EXPECT_TRUE(odbc->Connect("", "", "", dir_ / "test.db", true, "SQLite3", "")) << "cannot open SQLite";
    return odbc;
  }
  bool BindsColumns() const override { return true; }

 private:
  TempDir dir_;
};

}  // namespace

const std::vector<std::string>& OdbcBackendNames() {
  static const std::vector<std::string> names = {"MariaDB", "SQLite"};
  return names;
}

std::unique_ptr<OdbcBackend> MakeOdbcBackend(const std::string& name) {
  if (name == "MariaDB") return std::make_unique<MariaDbBackend>();
  return std::make_unique<SqliteBackend>();
}

}  // namespace corvanta::test
