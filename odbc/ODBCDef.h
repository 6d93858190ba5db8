#pragma once
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvanta {

// The driver manager's file name; it is loaded at run time, never linked.
inline constexpr const char* kDriverManagerLibrary = "libodbc.so.2";

// The buffer of one bound result column.
using TodBytes = std::vector<std::uint8_t>;

// The 41 driver-manager functions in their binding order; all must resolve.
#define CORVANTA_ODBC_ENTRY_POINTS(X)                                                          \
  X(SQLAllocHandle) X(SQLGetEnvAttr) X(SQLSetEnvAttr) X(SQLDrivers) X(SQLDataSources)          \
  X(SQLGetConnectAttr) X(SQLSetConnectAttr) X(SQLConnect) X(SQLDriverConnect)                  \
  X(SQLBrowseConnect) X(SQLGetInfo) X(SQLGetStmtAttr) X(SQLSetStmtAttr) X(SQLTables)           \
  X(SQLStatistics) X(SQLPrimaryKeys) X(SQLForeignKeys) X(SQLExecDirect) X(SQLPrepare)          \
  X(SQLExecute) X(SQLEndTran) X(SQLNumResultCols) X(SQLRowCount) X(SQLFetch)                   \
  X(SQLFetchScroll) X(SQLGetData) X(SQLDescribeCol) X(SQLColAttribute) X(SQLColumns)           \
  X(SQLSpecialColumns) X(SQLBindCol) X(SQLBindParameter) X(SQLSetPos) X(SQLPutData)            \
  X(SQLCloseCursor) X(SQLDisconnect) X(SQLFreeHandle) X(SQLFreeStmt) X(SQLGetDiagField)        \
  X(SQLGetDiagRec) X(SQLCancel)

// The table of bound driver-manager functions, each with its ODBC 3 signature.
struct TODBCEntryPoints {
#define CORVANTA_ODBC_ENTRY_POINT(name) decltype(&::name) name = nullptr;
  CORVANTA_ODBC_ENTRY_POINTS(CORVANTA_ODBC_ENTRY_POINT)
#undef CORVANTA_ODBC_ENTRY_POINT
  bool operator==(const TODBCEntryPoints&) const = default;
};

inline constexpr int kODBCEntryPointCount = 41;

// The process-wide table: written only by a successful LoadODBC, read afterwards by every
// connection and statement, also on the statement's worker thread.
extern TODBCEntryPoints ODBCEntryPoints;
// The handle of the last successful load; null before any and after a failed one.
extern void* ODBCLibrary;

// Loads the driver manager once more and binds all 41 entry points by name. True when the
// library loaded and every name resolved; ODBCLibrary then holds the handle, which the
// caller releases with ReleaseODBC exactly once. A missing library changes nothing; a
// missing entry point releases the library again, sets ODBCLibrary to null and leaves the
// table as it was.
bool LoadODBC(const std::string& library = kDriverManagerLibrary);
// Releases one successful load.
void ReleaseODBC(void* handle);

// An ODBC call succeeded: SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
inline bool SQLSucceeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }
// An integer attribute value as SQLSetEnvAttr, SQLSetConnectAttr and SQLSetStmtAttr take it.
inline SQLPOINTER SQLIntegerAttr(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(value); }
// The text of a zero-terminated character buffer, at most `limit` characters.
std::string BufferText(const SQLCHAR* buffer, std::size_t limit);

// The bytes up to the first zero byte (all of them without one), with leading and trailing
// characters of code 32 or below removed.
std::string BufToStr(const TodBytes& buffer);

// s without leading and trailing characters of code 32 or below.
std::string TrimControl(const std::string& s);

}  // namespace corvanta
