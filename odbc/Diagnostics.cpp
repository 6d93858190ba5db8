/*
 * Fetches ODBC diagnostic records through the ODBCEntryPoints table and classifies them; the
 * SQLSTATE and native number that the reader hands out are what the rollback test takes.
 */
#include "odbc/Diagnostics.h"

#include <sqlext.h>

#include "odbc/ODBCDef.h"

namespace corvanta {

SQLRETURN ReadDiagRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, std::string& state,
                         std::string& message, SQLINTEGER* nativeError) {
  state.clear();
  message.clear();
  if (nativeError) *nativeError = 0;
  SQLCHAR sqlState[6] = {};
  SQLCHAR text[512] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLRETURN rc =
      ODBCEntryPoints.SQLGetDiagRec(handleType, handle, record, sqlState, &native, text, sizeof text, &length);
  if (!SQLSucceeded(rc)) return rc;
  state = BufferText(sqlState, 5);
  if (nativeError) *nativeError = native;
  message = BufferText(text, 511);
  if (state == "HY000") {
    // Emptied first, so that a call which succeeds without writing any text leaves nothing of the
    // first message behind.
    text[0] = 0;
    rc = ODBCEntryPoints.SQLGetDiagField(handleType, handle, record, SQL_DIAG_MESSAGE_TEXT, text, sizeof text, &length);
    message = SQLSucceeded(rc) ? BufferText(text, 511) : "";
  }
  // For HY000 this is the second call's code; when that call failed, state and native number still
  // hold what the first one read.
  return rc;
}

bool RollsBackTransaction(const std::string& state, SQLINTEGER native) {
  constexpr SQLINTEGER kMySqlLockWaitTimeout = 1205;
  // 40001 matches by its class whatever the native number; 1205 counts only together with HY000.
  return state.starts_with("40") || (state == "HY000" && native == kMySqlLockWaitTimeout);
}

}  // namespace corvanta
