/*
 * Runs SQL statements on one connection and steps through their result rows. A statement allocates
 * its handle and works out what its cursor can do, then executes text or a prepared statement,
 * describes the columns and fetches. Direct execution goes through the connection's worker while
 * the window is served; prepared execution and fetches call the driver on the calling thread,
 * after the connection has settled. Failures come back as return values, and the diagnostics are
 * searched for a lost link or a rolled-back transaction. The connection holds each allocated
 * statement in its slots, so it can detach them when it disconnects.
 */
#include "odbc/ODBCStatement.h"
#include "support/AsciiCase.h"

#include <algorithm>

#include "odbc/Diagnostics.h"
#include "odbc/PlatformHooks.h"
#include "odbc/SqlWords.h"
#include "support/Format.h"
#include "support/MessLog.h"

namespace corvanta {

namespace {

auto& dm = ODBCEntryPoints;

}  // namespace

// A plain statement gets a bare handle with no cursor setup, so the capability flags keep their
// initial values. Only a statement that got its handle is registered.
TODBCStatement::TODBCStatement(TODBC& odbc, bool readOnly, bool plain)
    : FODBC(&odbc), FBindColumns(odbc.FBindColumns) {
  FAllocated = plain ? AllocHandle() : AllocCursor(readOnly);
  FCancel = false;
  if (FAllocated) Register();
}

TODBCStatement::~TODBCStatement() {
  Unregister();
  FreeHandle();
  ReleaseBuffers();
  FColumns.Clear();
}

// Fills the first empty slot before growing the vector: with slots [A, null, C] the new statement
// lands at index 1.
void TODBCStatement::Register() {
  auto& slots = FODBC->FStatements;
  const auto empty = std::find(slots.begin(), slots.end(), nullptr);
  if (empty != slots.end())
    *empty = this;
  else
    slots.push_back(this);
}

void TODBCStatement::Unregister() {
  if (!FODBC) return;
  auto& slots = FODBC->FStatements;
  const auto mine = std::find(slots.begin(), slots.end(), this);
  // The slot is emptied, not erased, because Disconnect walks this vector while Detach calls here;
  // erasing would invalidate that loop.
  if (mine != slots.end()) *mine = nullptr;
}

// Cuts the statement off while the object itself lives on. The handle goes before the buffers its
// columns may be bound to, and FODBC is cleared last because freeing the handle still reports
// errors through it.
void TODBCStatement::Detach() {
  Unregister();
  FreeHandle();
  ReleaseBuffers();
  FODBC = nullptr;
}

void TODBCStatement::ReleaseBuffers() {
  FBuffers.clear();
  FBufferCount = 0;
}

bool TODBCStatement::AllocHandle() {
  if (!FODBC || !FODBC->Loaded() || !FODBC->FConn) return false;
  if (SQLSucceeded(dm.SQLAllocHandle(SQL_HANDLE_STMT, FODBC->FConn, &FStmt))) return true;
  FStmt = nullptr;
  return false;
}

bool TODBCStatement::AllocCursor(bool readOnly) {
  if (!AllocHandle()) return false;
  // The flag must be up for the checks below to read diagnostics on the handle.
  FAllocated = true;

  if (readOnly) {
    CheckError(dm.SQLSetStmtAttr(FStmt, SQL_ATTR_CONCURRENCY, SQLIntegerAttr(SQL_CONCUR_READ_ONLY), 0));
  } else {
    // Tries row versions, then values, then locks, and keeps the first the driver does not reject.
    // SQL_SUCCESS_WITH_INFO also ends the search, since the driver may then have substituted a
    // value of its own.
    for (SQLULEN concurrency : {SQL_CONCUR_ROWVER, SQL_CONCUR_VALUES, SQL_CONCUR_LOCK})
      if (dm.SQLSetStmtAttr(FStmt, SQL_ATTR_CONCURRENCY, SQLIntegerAttr(concurrency), 0) != SQL_ERROR) break;
  }
  dm.SQLSetStmtAttr(FStmt, SQL_ATTR_METADATA_ID, SQLIntegerAttr(SQL_FALSE), SQL_IS_UINTEGER);
  // A dynamic cursor is only a request: the driver may substitute another type, so the type is
  // read back before capabilities are looked up.
  CheckError(dm.SQLSetStmtAttr(FStmt, SQL_ATTR_CURSOR_TYPE, SQLIntegerAttr(SQL_CURSOR_DYNAMIC), 0));

  // Drivers write the cursor type as a full SQLULEN whatever length is asked for.
  auto readCursorType = [this] {
    SQLULEN type = SQL_CURSOR_FORWARD_ONLY;
    CheckError(dm.SQLGetStmtAttr(FStmt, SQL_ATTR_CURSOR_TYPE, &type, SQL_IS_INTEGER, nullptr));
    return type;
  };
  const TDriverKind kind = FODBC->GetDriverKind();
  // Oracle's keyset cursor and MySQL's static cursor are turned down to forward-only; the type is
  // read again afterwards, so the flags describe the final cursor.
  if (kind == dkOracle || kind == dkMySQL) {
    const SQLULEN type = readCursorType();
    if ((type == SQL_CURSOR_KEYSET_DRIVEN && kind == dkOracle) || (type == SQL_CURSOR_STATIC && kind == dkMySQL))
      CheckError(dm.SQLSetStmtAttr(FStmt, SQL_ATTR_CURSOR_TYPE, SQLIntegerAttr(SQL_CURSOR_FORWARD_ONLY), 0));
  }

  // A type or mask that cannot be read leaves a forward-only cursor without capabilities.
  const SQLULEN type = readCursorType();
  SQLUSMALLINT attributes = SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1;
  if (type == SQL_CURSOR_KEYSET_DRIVEN) attributes = SQL_KEYSET_CURSOR_ATTRIBUTES1;
  if (type == SQL_CURSOR_DYNAMIC) attributes = SQL_DYNAMIC_CURSOR_ATTRIBUTES1;
  if (type == SQL_CURSOR_STATIC) attributes = SQL_STATIC_CURSOR_ATTRIBUTES1;
  SQLUINTEGER mask = 0;
  CheckError(dm.SQLGetInfo(FODBC->FConn, attributes, &mask, sizeof mask, nullptr));
  // A static cursor never counts as refreshable, whatever its mask says.
  FCanRefresh = type != SQL_CURSOR_STATIC && (mask & SQL_CA1_POS_REFRESH);
  FCanAbsolute = mask & SQL_CA1_ABSOLUTE;
  FCanRelative = mask & SQL_CA1_RELATIVE;
  // One scroll ability is enough to leave forward-only mode. With only SQL_CA1_RELATIVE set,
  // dbSkip can go to the prior row but refuses the first or last.
  FForwardOnly = !FCanAbsolute && !FCanRelative;

  // Zero means no row limit.
  CheckError(dm.SQLSetStmtAttr(FStmt, SQL_ATTR_MAX_ROWS, SQLIntegerAttr(0), 0));
  return true;
}

// Closes the cursor and drops column bindings and parameters, but keeps the handle for another
// execution.
void TODBCStatement::CloseCursor() {
  if (!FAllocated) return;
  CheckError(dm.SQLFreeStmt(FStmt, SQL_CLOSE));
  CheckError(dm.SQLFreeStmt(FStmt, SQL_UNBIND));
  CheckError(dm.SQLFreeStmt(FStmt, SQL_RESET_PARAMS));
}

void TODBCStatement::FreeHandle() {
  // The worker's calls use the handle.
  DropPosted();
  if (!FAllocated) return;
  CheckError(dm.SQLCancel(FStmt));
  CloseCursor();
  CheckError(dm.SQLFreeHandle(SQL_HANDLE_STMT, FStmt));
  FStmt = nullptr;
  // With the flag down, a later call, such as the destructor's after Detach, does not free the
  // handle twice.
  FAllocated = false;
}

bool TODBCStatement::DoSQL(const std::string& sql, bool forceFetch, bool prepared) {
  FFailureTaken = false;
  if (FODBC) FODBC->Settle();
  if (FAllocated) {
    // A prepared statement keeps its column bindings between executions; new text may return other
    // columns, so the old bindings go.
    if (!prepared) dm.SQLFreeStmt(FStmt, SQL_UNBIND);
    CheckError(dm.SQLFreeStmt(FStmt, SQL_CLOSE));
  }
  FLastSQL = sql;
  const std::uint32_t start = GetTickCount();
  std::int32_t rc = SQL_INVALID_HANDLE;
  if (prepared) {
    if (FAllocated) rc = dm.SQLExecute(FStmt);
  } else {
    rc = ExecDirectThreaded(sql);
  }
  LogTime(GetTickCount() - start, "DoSQL", sql);

  const std::string verb = SqlVerb(sql);
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
    DescribeColumns();
    if (verb != "SELECT" && !forceFetch) return true;
    // SELECT * INTO t creates a table and returns no rows, so a fetch would turn its success into
    // a failure.
    if (AsciiUpper(ThirdWord(sql)) == "INTO") return true;
    // Success leaves the cursor on the first row. A SELECT without rows returns false here unless
    // FEmptySelectOK is set.
    const bool fetched = dbSkip(fdNext, 1);
    return fetched || (FODBC && FODBC->FEmptySelectOK);
  }
  // ODBC 3 answers SQL_NO_DATA when a searched update or delete touches no row, which is no
  // failure for these verbs.
  if (rc == SQL_NO_DATA) return verb == "INSERT" || verb == "DELETE" || verb == "UPDATE";
  NoteFailure();
  return false;
}

// Keeps the first loss found and ignores later ones. Records are read until one shows a lost link
// or a rollback, or until they run out; the link is tested first and so wins. This works even with
// FReportErrors off, when CheckError reads no diagnostics.
void TODBCStatement::NoteFailure() {
  if (FTransactionLoss != TTransactionLoss::kNone || !FAllocated) return;
  std::string message, state;
  SQLINTEGER native = 0;
  for (SQLSMALLINT record = 1;; ++record) {
    const SQLRETURN rc = ReadDiagRecord(SQL_HANDLE_STMT, FStmt, record, state, message, &native);
    if (state.empty() && !SQLSucceeded(rc)) return;  // no such record
    if (FODBC) FODBC->CheckConnectionLost(state, message);
    if (FODBC && FODBC->ConnectionLost())
      FTransactionLoss = TTransactionLoss::kLinkLost;
    else if (RollsBackTransaction(state, native))
      FTransactionLoss = TTransactionLoss::kRolledBack;
    else
      continue;
    FTransactionLossText = message + ". State:  " + state;
    return;
  }
}

std::int32_t TODBCStatement::ExecDirectThreaded(const std::string& sql) {
  FCancel = false;
  if (!FAllocated) return SQL_INVALID_HANDLE;
  // The connection's one worker, kept for every execution: making a thread per execution
  // costs more than a round trip to a local server. The worker gets its own copy of the text.
  const SQLHSTMT statement = FStmt;
  return FODBC->RunServingWindow([statement, text = sql]() mutable -> std::int32_t {
    return dm.SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  }, [this] {
    // Runs after a message pass while the call is unfinished, so an FCancel raised by a window
    // event reaches the driver. SQLCancel may be called while another thread executes on the same
    // handle.
    if (FCancel) dm.SQLCancel(FStmt);
  });
}

bool TODBCStatement::dbSkip(TFetchDirection direction, std::int32_t offset) {
  if (FBindColumns) ClearBuffers();
  struct Scroll {
    SQLSMALLINT orientation;
    bool absolute;  // needs absolute fetches, else relative ones
    bool useOffset;
  };
  // Indexed by direction, so the rows must stay in the order of the enum.
  static constexpr Scroll kScrolls[] = {
      {SQL_FETCH_NEXT, false, false},     {SQL_FETCH_FIRST, true, false},
      {SQL_FETCH_LAST, true, false},      {SQL_FETCH_PRIOR, false, false},
      {SQL_FETCH_ABSOLUTE, true, true},   {SQL_FETCH_RELATIVE, false, true},
  };
  const bool known = direction <= fdRelative;
  bool valid = known;
  if (known && direction != fdNext)
    valid = kScrolls[direction].absolute ? FCanAbsolute : FCanRelative;

  if (FODBC) FODBC->Settle();
  const std::uint32_t start = GetTickCount();
  SQLRETURN rc = SQL_ERROR;
  if (FAllocated) {
    // A forward-only cursor fetches the next row whatever direction is asked. On others, a
    // direction the cursor lacks makes no driver call and leaves rc at SQL_ERROR.
    if (FForwardOnly || direction == fdNext)
      rc = dm.SQLFetch(FStmt);
    else if (valid)
      rc = dm.SQLFetchScroll(FStmt, kScrolls[direction].orientation,
                             kScrolls[direction].useOffset ? offset : 0);
  }
  LogTime(GetTickCount() - start, "dbSkip", FLastSQL);
  // SQL_NO_DATA, the normal end of the rows, returns false without a search for a loss.
  if (rc == SQL_ERROR) NoteFailure();
  return SQLSucceeded(rc);
}

// A limit of 0 turns this off. With a limit of 500, a call of 1234 ms is logged as 1.234 secs,
// with its SQL text.
void TODBCStatement::LogTime(std::uint32_t elapsed, const std::string& caption, const std::string& sql) {
  if (!FODBC || FODBC->FTimeLimit == 0 || elapsed < FODBC->FTimeLimit || !FODBC->FLog) return;
  FODBC->FLog->Flush(Format("%15s #%.2d: %.3f secs '%s'  %s", "*** TIMEOVR ***", 0, elapsed / 1000.0, caption, sql));
}

void TODBCStatement::CheckError(SQLRETURN rc) {
  if (!FODBC) return;
  FODBC->Report(rc, "Stmt Error: ", [this](SQLSMALLINT record, std::string& text) { return GetErrorText(record, text); });
}

SQLRETURN TODBCStatement::GetDiag(SQLSMALLINT record, std::string& message, std::string& state) {
  message.clear();
  state.clear();
  if (!FAllocated) return SQL_INVALID_HANDLE;
  const SQLRETURN rc = ReadDiagRecord(SQL_HANDLE_STMT, FStmt, record, state, message);
  // A failing read that still delivered a state goes on to the lost-link check.
  if (state.empty() && !SQLSucceeded(rc)) return rc;  // no such record
  if (FODBC) FODBC->CheckConnectionLost(state, message);
  return rc;
}

bool TODBCStatement::GetErrorText(SQLSMALLINT record, std::string& text) {
  std::string state;
  const SQLRETURN rc = GetDiag(record, text, state);
  // Returning false also ends the loop in Report, so records after an IM001 are not reported.
  if (!SQLSucceeded(rc) || state == "IM001") return false;
  text += ". State:  " + state;
  return true;
}

}  // namespace corvanta
