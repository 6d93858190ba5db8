#pragma once
#include <sql.h>

#include <string>

namespace corvanta {

// Reads diagnostic record `record` (from 1) of an ODBC handle: its 5-character SQLSTATE and
// its message (at most 511 characters). For SQLSTATE "HY000" the message is read again
// with SQLGetDiagField, whose text the driver fills on its own; when that fails the
// message is empty. The return code of the last call made; on a failed first call state
// and message are empty.
SQLRETURN ReadDiagRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, std::string& state,
                         std::string& message);

}  // namespace corvanta
