/*
 * Sorts the driver's SQL type codes into the few kinds that the reading code tells apart, and
 * builds the column list one record at a time, so that a record's position is its result column
 * number less one.
 */
#include "odbc/ResultColumns.h"
#include "support/AsciiCase.h"

#include <sqlext.h>

#include "odbc/ODBCDef.h"

namespace corvanta {

TColumnKind ColumnKindOfType(SQLSMALLINT sqlType, std::int32_t& size) {
  switch (sqlType) {
    case SQL_UNKNOWN_TYPE:
      return ckUnknown;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    // Binary types count as strings, so their values are read as character data too.
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return ckString;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
      return ckInteger;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
      return ckFloat;
    case SQL_BIT:
      return ckBoolean;
    case SQL_TYPE_DATE:
      return ckDate;
    case SQL_TIME:
    case SQL_TYPE_TIME:
      return ckTime;
    case SQL_DATE:  // ODBC 2's date code carries a time of day here
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
      return ckDateTime;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return ckLongText;
    default:
      size = 0;
      return ckUnknown;
  }
}

std::int32_t TColInfoList::AddColumn(const std::string& name, TColumnKind kind, std::int32_t size) {
  auto info = std::make_unique<TColInfo>();
  // Names that agree in their first 128 characters become equal here, and a lookup by name then
  // finds the first of them.
  info->Name = AsciiUpper(name.substr(0, TColInfo::kMaxName));
  info->Kind = kind;
  info->Size = size;
  FItems.push_back(std::move(info));
  return Count() - 1;
}

}  // namespace corvanta
