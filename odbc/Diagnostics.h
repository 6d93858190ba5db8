#pragma once
#include <sql.h>

#include <string>

namespace corvanta {

// Reads diagnostic record `record` (from 1) of an ODBC handle: its 5-character SQLSTATE and
// its message (at most 511 characters), and the driver's native error number when asked.
// For SQLSTATE "HY000" the message is read again with SQLGetDiagField, whose text the driver
// fills on its own; when that fails the message is empty. The return code of the last call
// made; on a failed first call state and message are empty.
SQLRETURN ReadDiagRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, std::string& state,
                         std::string& message, SQLINTEGER* native = nullptr);

// True when a diagnostic says that the server rolled back the transaction of the failed
// call, so that what runs after it runs in a new one: SQLSTATE class 40 (a deadlock, a
// serialization failure), and MySQL's and MariaDB's lock wait timeout (HY000, native 1205),
// which rolls back the whole transaction or only the statement as the server is set
// (innodb_rollback_on_timeout) and is therefore taken as the whole. A lost link is the
// connection's own test (TODBC::CheckConnectionLost).
bool RollsBackTransaction(const std::string& state, SQLINTEGER native);

}  // namespace corvanta
