#pragma once
#include <memory>
#include <string>

#include "odbc/ODBC.h"
#include "odbc/ODBCStatement.h"
#include "odbc/PlatformHooks.h"

namespace corvanta {

// The export's hold on the database for one bid: the connection in GlobalODBC with manual
// commit, the read-only look-up statement and the writer statement. Whatever ends the export,
// everything is released and GlobalODBC cleared; a transaction that End did not finish is
// rolled back first, since freeing the connection would commit it.
class TExportConnection {
 public:
  TExportConnection() = default;
  ~TExportConnection();
  TExportConnection(const TExportConnection&) = delete;
  TExportConnection& operator=(const TExportConnection&) = delete;

  // Creates the connection into GlobalODBC with the program's hooks and connects; then makes
  // both statements. False (and nothing held, GlobalODBC clear) when either fails.
  bool Open(TODBCHooks hooks, const std::string& dataSource, const std::string& user, const std::string& password);
  // Commits (true) or rolls back, then releases everything. True when a commit succeeded.
  bool End(bool commit);

  TODBCStatement& Lookup() { return *lookup_; }
  TODBCStatement& Writer() { return *writer_; }

 private:
  void Release();

  std::unique_ptr<TODBCStatement> lookup_;
  std::unique_ptr<TODBCStatement> writer_;
  bool open_ = false;
};

}  // namespace corvanta
