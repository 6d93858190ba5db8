#pragma once
#include <map>
#include <memory>
#include <string>

#include "odbc/ODBC.h"
#include "testsupport/Process.h"
#include "testsupport/TempDir.h"

namespace corvanta::test {

// Keeps the driver manager loaded for the rest of the test process: it keeps a few blocks
// for good, and only a library still loaded at exit can be named by the leak suppressions.
// Tests of loading and releasing the library itself must not call it.
void PinDriverManager();

// The source tree's folder (scripts/, db/).
std::string SourceDir();

// A private MariaDB server made by scripts/start-mariadb: its folder, login and addresses,
// read from the credentials file beside its odbc.ini.
struct MariaDbServer {
  std::string folder;
  std::string user;
  std::string password;
  std::string socket;
  int port = 0;

  // The run's shared server, named by ODBCINI (set by the CTest fixture); null when none.
  static const MariaDbServer* Run();
  // Reads the server that scripts/start-mariadb left in `folder`; false when there is none.
  bool Load(const std::string& serverFolder);
  // Runs SQL as the server's root on its socket, optionally in a database (and from a file
  // instead of a text); true when the client succeeded.
  bool Admin(const std::string& sql, const std::string& database = "") const;
  bool AdminFile(const std::string& path, const std::string& database, const std::string& outputPath = "") const;
  // The keys of the server's data source "corvanta" as its odbc.ini writes them (driver,
  // address, character set, time-outs), for a data source `name` on `database`.
  std::string DataSourceIni(const std::string& name, const std::string& database) const;
  // DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=...;DATABASE=database;CHARSET=latin1
  // (no login)
  std::string ConnectString(const std::string& database) const;
};

// A database of its own for one test in the run's server, made from db/schema.sql and
// dropped again, with a data source of the same name in a private odbc.ini that ODBCINI
// names while the object lives. Fails the test (ok() false) when the server is missing.
class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  bool ok() const { return ok_; }
  const MariaDbServer& server() const { return *server_; }
  // The database's name, which is also its data-source name.
  const std::string& Name() const { return name_; }
  const std::string& Dsn() const { return name_; }
  const std::string& User() const { return server_->user; }
  const std::string& Password() const { return server_->password; }
  std::string ConnectString() const { return server_->ConnectString(name_); }
  // A further connection by data-source name, e.g. to check what others see.
  std::unique_ptr<TODBC> Connect(bool manualCommit, TODBCHooks hooks = {}) const;
  // Runs SQL as root in this database.
  bool Admin(const std::string& sql) const { return server_->Admin(sql, name_); }

 private:
  const MariaDbServer* server_ = nullptr;
  TempDir dir_;
  std::string name_;
  std::string previousOdbcIni_;
  bool hadOdbcIni_ = false;
  bool ok_ = false;
};

// The first column of a query's first row as text, read through a fresh statement; "" when
// the query fails or has no row.
std::string QueryValue(TODBC& odbc, const std::string& sql);

}  // namespace corvanta::test
