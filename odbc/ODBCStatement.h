#pragma once
#include <array>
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
  // Posted execution: statements that return no rows go to the connection's worker ahead of
  // their results, so the interface thread builds the next while the driver runs the last.
  // Results come back in the order posted. A posted statement that fails holds the worker
  // before the next, so its diagnostics stay for GetErrorText until the next call on this
  // statement or its connection; TransactionLoss shows what it did to the transaction even
  // when such a call came first. Only one statement of a
  // connection posts at a time; every other call that needs the driver first waits for what
  // was posted, giving up what a held failure kept.
  static constexpr std::size_t kPostDepth = 64;
  // Hands an INSERT, UPDATE or DELETE to the worker and returns at once; any other verb runs
  // here, as DoSQL runs it. False (nothing done) when kPostDepth results wait to be taken.
  bool Post(const std::string& sql);
  std::size_t PostedCount() const { return static_cast<std::size_t>(FPostTail - FPostHead); }
  // How many of the oldest posted results are in: TakePosted does not wait for those.
  std::size_t PostedReady() const;
  // Serves the window until the oldest `count` posted results are in or one of them failed.
  void WaitPosted(std::size_t count);
  // The oldest posted result, waited for when it is not in: True as DoSQL would have
  // returned. sql gets its text.
  bool TakePosted(std::string& sql);
  // Drops the posted statements not yet begun (they never run), waits for the one running
  // and forgets their results.
  void DropPosted();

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

  // One posted statement: its text, and what the worker's call left.
  struct TPostedCall {
    std::string sql;
    SQLHSTMT handle = nullptr;
    std::uint64_t ticket = 0;  // the worker's; 0: done here
    std::int32_t rc = SQL_ERROR;
    bool timed = false;
    std::uint32_t elapsed = 0;  // ms, when timed
  };
  // Lets a worker held by a failure taken already go on.
  void ReleaseTakenFailure();
  // Before a worker held by a failure of this statement not yet taken goes on: notes what
  // that failure did to the transaction, while its diagnostics are still there.
  void NoteHeldFailure();

  TODBC* FODBC;
  SQLHSTMT FStmt = nullptr;
  std::array<TPostedCall, kPostDepth> FPostRing;
  std::uint64_t FPostHead = 0;  // the oldest untaken
  std::uint64_t FPostTail = 0;  // the next to post
  bool FFailureTaken = false;   // the last result taken failed and holds the worker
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
