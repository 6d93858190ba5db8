#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "odbc/DriverKind.h"
#include "odbc/ExecThread.h"
#include "odbc/ODBCDef.h"
#include "odbc/PlatformHooks.h"

namespace corvanta {

class TMessLog;
class TODBCStatement;

// One ODBC connection: loads the driver manager, owns the environment and connection
// handles, connects by data-source name or by connection string, reads the driver's
// capabilities, ends transactions and keeps the registry of its open statements.
// Results, never exceptions: every failure is a False, an empty text or a flag. Used on the
// interface thread only; while statements posted to its worker run, the interface thread
// makes no other driver call on it (every call that needs the driver waits for them first).
class TODBC {
 public:
  // Loads the driver manager (library given for tests) and allocates an ODBC 3 environment;
  // the hooks serve the window while this connection and its statements wait for the driver.
  // Never fails: a connection whose load failed refuses to connect.
  explicit TODBC(TODBCHooks hooks = {}, const std::string& driverManager = kDriverManagerLibrary);
  // Disconnects (which commits), frees the environment and releases this object's load.
  ~TODBC();
  TODBC(const TODBC&) = delete;
  TODBC& operator=(const TODBC&) = delete;

  // Connects by data-source name; when that fails (or no name is given), by a connection
  // string built from the arguments or read from the file that `dataSource` names. True when
  // connected; True at once when already connected. Neither a data-source name nor a driver
  // name: False without asking the driver manager (which would load any driver it lists).
  // The driver call runs on a worker while the window is served; how long it may take is
  // the driver's login time-out (5 s asked; a MariaDB source must also set CONN_TIMEOUT).
  // Nothing is logged or shown unless FReportErrors is on; a password or completed
  // connection string never is.
  bool Connect(const std::string& dataSource, const std::string& user, const std::string& password,
               const std::string& database, bool manualCommit, const std::string& driverName,
               const std::string& extraText);
  // Releases the statements still registered, commits and disconnects.
  void Disconnect();
  // Commits (true) or rolls back (false); True when that succeeded or there is no connection.
  // Posted statements whose results were not all taken (now, or when they were dropped) are
  // dropped, and a commit asked for then rolls back and fails: nobody saw whether they ran.
  bool EndTransaction(bool commit);

  TDriverKind GetDriverKind() const { return FDriverKind; }
  // Sets the kind from keywords in text; no keyword leaves it as it is.
  void DetectDriverKind(const std::string& text);
  // Lists the driver manager's data sources: names or descriptions into `list` (cleared
  // first), or, with `lookup`, replaces lookup's name by that source's description
  // (exact name; unchanged when not listed). The lookup wins over the list.
  void ListDataSources(bool namesWanted, std::vector<std::string>* list, std::string* lookup);
  static std::string ConnectStringFromFile(const std::string& fileName);

  // Reports the connection's diagnostics (to FLog, else the error dialog) when FReportErrors
  // is on and rc is a failure.
  void CheckError(SQLRETURN rc);
  // Diagnostic record `record` (from 1) of the connection as message + ". State:  " + SQLSTATE.
  // False when there is no such record, no connection handle, or the state is "IM001".
  bool GetErrorText(SQLSMALLINT record, std::string& text);
  // Marks the link to the server as lost when state or message say so.
  void CheckConnectionLost(const std::string& state, const std::string& message);

  // Options, set after creation; the program leaves all at their defaults.
  TMessLog* FLog = nullptr;        // reported diagnostics and slow calls go here, not owned
  bool FUseDescribeCol = false;    // describe result columns with SQLDescribeCol
  bool FReportErrors = false;      // report diagnostics of failed calls
  bool FEmptySelectOK = false;     // a SELECT without rows still succeeds
  std::uint32_t FTimeLimit = 0;    // ms; statements at least this slow are logged to FLog

  const TODBCHooks& Hooks() const { return FHooks; }
  bool Loaded() const { return FLibrary != nullptr; }
  SQLHENV Env() const { return FEnv; }
  SQLHDBC Conn() const { return FConn; }
  bool Connected() const { return FConnected; }
  bool ConnectionLost() const { return FConnectionLost; }
  // The source's driver description or name, or the completed connection string (which may
  // hold the password: never log or show it).
  const std::string& ConnectString() const { return FConnectString; }
  bool BindColumns() const { return FBindColumns; }
  std::uint8_t FileUsage() const { return FFileUsage; }
  bool CatalogAtStart() const { return FCatalogAtStart; }
  const std::string& CatalogSeparator() const { return FCatalogSeparator; }
  const std::vector<TODBCStatement*>& Statements() const { return FStatements; }

 private:
  friend class TODBCStatement;
  void ReadCapabilities();
  // The connection's worker, made at the first call; nullptr when none can be made.
  TMyThread* Worker();
  // Serves the window until the worker has completed `count` calls or holds at a failure:
  // with the hooks' message wait, a wait still unmet 10 ms after the last message pass
  // sleeps in it until a message arrives or the worker wakes it; without, HandleMessages
  // runs at least every kMessageInterval. whileWaiting follows each message pass made while
  // the wait is still unmet.
  void WaitServingWindow(std::uint64_t count, const std::function<void()>& whileWaiting);
  // Waits until every call posted so far has run, letting a held worker go on: the
  // interface thread may use the driver then. A held failure not yet taken has its effect
  // on the transaction noted by its statement first.
  void Settle();
  // Runs call on the worker once it has run what was posted before (SQL_ERROR without a call
  // when no worker can be made) while the window is served; the call's return code.
  std::int32_t RunServingWindow(TMyThread::Call call, const std::function<void()>& whileWaiting);
  // Reports the diagnostics that text gives from record 1 on (to FLog, else the error hook
  // with the caption) when FReportErrors is on and rc is a failure.
  void Report(SQLRETURN rc, const char* caption, const std::function<bool(SQLSMALLINT, std::string&)>& text);

  TODBCHooks FHooks;
  std::chrono::steady_clock::time_point FLastMessages{};  // the last message pass
  std::unique_ptr<TMyThread> FWorker;     // runs the connect and every statement's execution
  bool FUnseenPosts = false;  // posted results were dropped untaken since the transaction began

  void* FLibrary = nullptr;  // this object's own load of the driver manager
  SQLHENV FEnv = nullptr;
  SQLHDBC FConn = nullptr;
  std::string FCatalogSeparator;
  bool FCatalogAtStart = false;
  std::uint8_t FFileUsage = 0;
  bool FBindColumns = false;
  std::vector<TODBCStatement*> FStatements;
  bool FConnected = false;
  bool FConnectionLost = false;
  std::string FConnectString;
  TDriverKind FDriverKind = dkUnknown;
};

// The connection of the export in progress; the export creates and frees it.
extern std::unique_ptr<TODBC> GlobalODBC;

}  // namespace corvanta
