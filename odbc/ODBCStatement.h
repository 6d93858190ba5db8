#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "odbc/ExecThread.h"
#include "odbc/ODBC.h"
#include "odbc/ODBCDef.h"
#include "odbc/ResultColumns.h"

namespace corvanta {

// The direction of TODBCStatement::dbSkip.
enum TFetchDirection : std::uint8_t {
  fdNext = 0,      // SQLFetch
  fdFirst = 1,     // needs absolute fetches
  fdLast = 2,      // needs absolute fetches
  fdPrior = 3,     // needs relative fetches
  fdAbsolute = 4,  // needs absolute fetches
  fdRelative = 5,  // needs relative fetches
};

// What became of the transaction that a statement's failed call ran in.
enum class TTransactionLoss : std::uint8_t {
  kNone,        // it goes on
  kRolledBack,  // the server rolled it back; the connection is there for a new one
  kLinkLost,    // the connection to the server is gone
};

// One ODBC statement on a connection: allocates its handle with a negotiated cursor,
// registers with the connection, executes SQL on a worker thread while the interface
// thread keeps handling messages, decides success by the SQL verb, fetches rows and reads
// the current row's values by name. Results, never exceptions; nothing is reported unless
// the connection's FReportErrors is on. The connection must outlive the statement, and the
// statement is used on the interface thread only.
class TODBCStatement {
 public:
  // Allocates a plain handle (plain) or one with a negotiated cursor, read-only when asked.
  // Never fails: a statement without a handle is not registered and every call fails.
  TODBCStatement(TODBC& odbc, bool readOnly, bool plain);
  ~TODBCStatement();
  TODBCStatement(const TODBCStatement&) = delete;
  TODBCStatement& operator=(const TODBCStatement&) = delete;

  // Executes sql. True for a query (or with forceFetch, any statement) whose first row was
  // fetched, for SELECT ... INTO, for any other verb that ran, and for an INSERT, DELETE or
  // UPDATE that touched no row; False otherwise. The diagnostics stay for GetErrorText.
  bool DoSQL(const std::string& sql, bool forceFetch = false, bool prepared = false);
  // Moves the cursor; True when a row was fetched. A direction the cursor cannot do fails
  // without a driver call, except on a forward-only cursor, where every direction is next.
  bool dbSkip(TFetchDirection direction, std::int32_t offset = 1);

  // How a failed execution or fetch of this statement ended its transaction, once one did:
  // rolled back by the server (RollsBackTransaction) or the link to the server lost. Whatever
  // runs after that runs in a new transaction. Stays for the statement's life, with the
  // diagnostic that showed it as message + ". State:  " + SQLSTATE.
  TTransactionLoss TransactionLoss() const { return FTransactionLoss; }
  const std::string& TransactionLossText() const { return FTransactionLossText; }

  // Diagnostic record `record` (from 1) as message + ". State:  " + SQLSTATE; False when
  // there is none or its state is "IM001".
  bool GetErrorText(SQLSMALLINT record, std::string& text);
  // Diagnostic record `record` as message and SQLSTATE; the ODBC return code.
  SQLRETURN GetDiag(SQLSMALLINT record, std::string& message, std::string& state);
  // Reports the statement's diagnostics when FReportErrors is on and rc is a failure.
  void CheckError(SQLRETURN rc);

  bool AllocHandle();
  bool AllocCursor(bool readOnly);
  void CloseCursor();
  void FreeHandle();
  // Runs SQLExecDirect on the connection's worker thread; the window is served while it
  // waits (and it cancels when FCancel is set); the return code as soon as the worker has
  // stored it.
  std::int32_t ExecDirectThreaded(const std::string& sql);
  // Logs a call that took at least the connection's FTimeLimit to its FLog.
  void LogTime(std::uint32_t elapsed, const std::string& caption, const std::string& sql);

  // Result columns: described after every successful execution; values of the current row.
  void DescribeColumns();
  void ClearBuffers();
  // Position of the column of that name (letter case ignored); failing that, of the first
  // column whose name ends in "." + name; -1 when none.
  std::int32_t ColumnIndex(const std::string& name) const;
  TColumnKind ColumnKind(std::int32_t position) const;  // ckUnknown outside the columns
  std::int32_t ColumnSize(std::int32_t position) const;  // -1 outside the columns
  // One SQLGetData (retried once after a refresh when the driver has no more data and the
  // cursor can refresh); the length or indicator the driver reports, 0 when it wrote none.
  SQLLEN GetData(std::int32_t position, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLength);
  std::int32_t DataLength(std::int32_t position, TColumnKind kind);
  // The value as text without leading and trailing characters of code 32 or below; NULL
  // and positions outside the columns give "".
  std::string GetString(std::int32_t position);
  std::string FieldAsString(const std::string& name);
  // The value as a whole number; 0 for NULL, an unknown name or (when binding) a text that
  // is no 32-bit whole number.
  std::int32_t FieldAsInteger(const std::string& name);

  bool FCancel = false;  // option: a message handler may set it to cancel the running execution

  SQLHSTMT Handle() const { return FStmt; }
  bool Allocated() const { return FAllocated; }
  const TColInfoList& Columns() const { return FColumns; }
  const std::vector<TodBytes>& Buffers() const { return FBuffers; }
  bool BindColumns() const { return FBindColumns; }
  bool ForwardOnly() const { return FForwardOnly; }
  bool CanRefresh() const { return FCanRefresh; }
  bool CanAbsolute() const { return FCanAbsolute; }
  bool CanRelative() const { return FCanRelative; }
  const std::string& LastSQL() const { return FLastSQL; }

 private:
  friend class TODBC;
  // Disconnect of the connection: the handle goes, the slot is emptied, and the object
  // stays with its owner as a statement without a handle.
  void Detach();
  void ReleaseBuffers();
  void Register();
  void Unregister();
  // Reads the diagnostics of a failed call for TransactionLoss (and the connection's lost flag).
  void NoteFailure();

  TODBC* FODBC;
  SQLHSTMT FStmt = nullptr;
  bool FAllocated = false;
  TColInfoList FColumns;
  bool FBindColumns = false;
  std::vector<TodBytes> FBuffers;
  std::int32_t FBufferCount = 0;
  bool FForwardOnly = false;
  bool FCanRefresh = false;
  bool FCanAbsolute = false;
  bool FCanRelative = false;
  std::string FLastSQL;
  TTransactionLoss FTransactionLoss = TTransactionLoss::kNone;
  std::string FTransactionLossText;
};

}  // namespace corvanta
