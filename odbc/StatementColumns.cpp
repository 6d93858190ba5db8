// The result-column half of TODBCStatement: description, binding and reading values.
#include <algorithm>
#include <charconv>
#include <climits>

#include "odbc/ODBCStatement.h"
#include "support/AsciiCase.h"

namespace corvanta {

namespace {

auto& dm = ODBCEntryPoints;

// Includes the terminator, so at most 253 characters of a name arrive.
constexpr SQLSMALLINT kNameBuffer = 254;

std::int32_t ClampToInt32(SQLLEN value) {
  return static_cast<std::int32_t>(std::clamp<SQLLEN>(value, INT32_MIN, INT32_MAX));
}

// A whole number in the 32-bit range, optionally signed; anything else is 0.
std::int32_t WholeNumber(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars accepts a leading minus but no plus, so the plus is skipped first.
  if (begin != end && *begin == '+') ++begin;
  std::int32_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // The whole text must be used up: "12.50" stops at the point and gives 0, not 12.
  return (error == std::errc() && stop == end && begin != end) ? value : 0;
}

}  // namespace

// Rebuilds the column list from the driver's description of the current result and, when binding,
// gives each column other than a long text a buffer that later fetches fill. A failed column count
// leaves no columns, so lookups by name then find nothing.
void TODBCStatement::DescribeColumns() {
  FColumns.Clear();
  SQLSMALLINT count = 0;
  if (!FAllocated || !SQLSucceeded(dm.SQLNumResultCols(FStmt, &count)) || count < 0) count = 0;
  if (FBindColumns) {
    // No binding may outlive the buffers it points into.
    if (FBufferCount > 0 && FAllocated) dm.SQLFreeStmt(FStmt, SQL_UNBIND);
    // The list gets its full length before the loop, and each buffer gets its storage there once,
    // before the driver is given the address. Resizing a buffer after that would leave the driver
    // writing to freed memory.
    FBuffers.assign(static_cast<std::size_t>(count), TodBytes{});
    FBufferCount = count;
  }
  const bool describeCol = FODBC && FODBC->FUseDescribeCol;
  const TDriverKind kind = FODBC ? FODBC->GetDriverKind() : dkUnknown;

  for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(count); ++column) {
    SQLCHAR nameBuffer[kNameBuffer] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT sqlType = SQL_CHAR;
    std::int32_t size = 0;
    bool named = false;
    if (describeCol) {
      SQLSMALLINT digits = 0, nullable = 0;
      SQLULEN columnSize = 0;
      const SQLRETURN rc = dm.SQLDescribeCol(FStmt, column, nameBuffer, kNameBuffer, &nameLength, &sqlType,
                                             &columnSize, &digits, &nullable);
      CheckError(rc);
      named = SQLSucceeded(rc);
      // The size is unsigned, so it is capped before the cast; a value with its top bit set would
      // otherwise turn negative.
      size = ClampToInt32(static_cast<SQLLEN>(std::min<SQLULEN>(columnSize, INT32_MAX)));
      if (!named) sqlType = SQL_CHAR;
    } else {
      SQLRETURN rc = dm.SQLColAttribute(FStmt, column, SQL_DESC_NAME, nameBuffer, kNameBuffer, &nameLength, nullptr);
      CheckError(rc);
      named = SQLSucceeded(rc);
      SQLLEN displaySize = 0;
      rc = dm.SQLColAttribute(FStmt, column, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize);
      CheckError(rc);
      size = SQLSucceeded(rc) ? ClampToInt32(displaySize) : 0;
      SQLLEN type = 0;
      rc = dm.SQLColAttribute(FStmt, column, SQL_COLUMN_TYPE, nullptr, 0, nullptr, &type);
      // The low 16 bits hold the code with its sign: -9 masks to 0xFFF7 and the cast makes it -9
      // again.
      sqlType = SQLSucceeded(rc) ? static_cast<SQLSMALLINT>(type & 0xFFFF) : SQL_CHAR;
    }
    std::string name;
    if (named) {
      // For a truncated name the driver reports the full length, which may exceed what the buffer
      // holds.
      const auto length = std::clamp<SQLSMALLINT>(nameLength, 0, kNameBuffer - 1);
      name.assign(reinterpret_cast<const char*>(nameBuffer), static_cast<std::size_t>(length));
    }

    // SQL Server reports its unlimited varchar with a display size of 0.
    if (kind == dkSQLServer && size == 0 && sqlType == SQL_VARCHAR) size = 8000;
    // This may reset size to 0 for a type it does not list; such a column then gets the default
    // buffer length below.
    const TColumnKind columnKind = ColumnKindOfType(sqlType, size);
    const std::int32_t position = FColumns.AddColumn(name, columnKind, size);

    if (!FBindColumns) continue;
    TodBytes& buffer = FBuffers[static_cast<std::size_t>(position)];
    if (columnKind == ckLongText) {
      buffer.assign(1, 0);  // long texts are read with SQLGetData
      continue;
    }
    // Computed in 64 bits, since a size near INT32_MAX would overflow with the additions. A string
    // of size 50 gets 52 bytes, of which the driver is told 51; an integer of size 11 gets 33 and
    // 32; a size of 0 counts as 10.
    std::int64_t length = size < 1 ? 10 : size;
    if (columnKind == ckInteger || columnKind == ckFloat) length += 20;
    buffer.assign(static_cast<std::size_t>(length + 2), 0);
    TColInfo& info = FColumns[position];
    info.DataLen = static_cast<SQLLEN>(length + 1);
    // DataLen serves twice: its value now is the buffer length, and its address is the cell that
    // each fetch overwrites with the length or the NULL indicator.
    CheckError(dm.SQLBindCol(FStmt, column, SQL_C_CHAR, buffer.data(), info.DataLen, &info.DataLen));
  }
}

// For a NULL the driver sets only the indicator and leaves the buffer alone, and the reading
// methods do not look at the indicator. Without this, the previous row's value could show through.
void TODBCStatement::ClearBuffers() {
  for (TodBytes& buffer : FBuffers)
    if (!buffer.empty()) buffer[0] = 0;
}

// Exact names are tried over all columns first, so a full match wins even when a suffix match
// stands further left.
std::int32_t TODBCStatement::ColumnIndex(const std::string& name) const {
  const std::string wanted = AsciiUpper(name);
  for (std::int32_t i = 0; i < FColumns.Count(); ++i)
    if (FColumns[i].Name == wanted) return i;
  // Some databases label an unaliased expression with its full text ("seq.nextval").
  const std::string suffix = "." + wanted;
  for (std::int32_t i = 0; i < FColumns.Count(); ++i) {
    const std::string& n = FColumns[i].Name;
    // The strict comparison demands text before the dot: "nextval" finds "SEQ.NEXTVAL" but not
    // ".NEXTVAL".
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) return i;
  }
  return -1;
}

TColumnKind TODBCStatement::ColumnKind(std::int32_t position) const {
  return position >= 0 && position < FColumns.Count() ? FColumns[position].Kind : ckUnknown;
}

std::int32_t TODBCStatement::ColumnSize(std::int32_t position) const {
  return position >= 0 && position < FColumns.Count() ? FColumns[position].Size : -1;
}

SQLLEN TODBCStatement::GetData(std::int32_t position, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN bufferLength) {
  SQLLEN length = 0;
  if (!FAllocated) return length;
  const auto column = static_cast<SQLUSMALLINT>(position + 1);
  const SQLRETURN rc = dm.SQLGetData(FStmt, column, cType, buffer, bufferLength, &length);
  // SQL_NO_DATA means that this column's value was already read to its end. Refreshing the row in
  // place lets it be read again, and the second call overwrites length.
  if (rc == SQL_NO_DATA && FCanRefresh &&
      dm.SQLSetPos(FStmt, 1, SQL_REFRESH, SQL_LOCK_NO_CHANGE) != SQL_ERROR)
    dm.SQLGetData(FStmt, column, cType, buffer, bufferLength, &length);
  return length;
}

// For a long text, a read with no room for data makes the driver report the length without handing
// over any of the text. A NULL gives -1, which GetString turns into "". Other kinds use the
// described size, an upper limit rather than the value's own length.
std::int32_t TODBCStatement::DataLength(std::int32_t position, TColumnKind kind) {
  if (kind != ckLongText) return ColumnSize(position);
  char scratch = 0;
  return ClampToInt32(GetData(position, SQL_C_CHAR, &scratch, 0));
}

std::string TODBCStatement::GetString(std::int32_t position) {
  if (position < 0 || position >= FColumns.Count()) return "";
  const TColumnKind kind = FColumns[position].Kind;
  if (FBindColumns && kind != ckLongText) return BufToStr(FBuffers[static_cast<std::size_t>(position)]);

  const std::int32_t length = DataLength(position, kind);
  if (length <= 0) return "";
  std::string scratch(static_cast<std::size_t>(length) + 2, '\0');
  // One more than length leaves room for the terminator: for a length of 5 the scratch has 7 bytes
  // and the driver may use 6.
  const SQLLEN read = GetData(position, SQL_C_CHAR, scratch.data(), static_cast<SQLLEN>(length) + 1);
  if (read < 0) return "";
  // The driver reports what was available, which can exceed what fitted, so the smaller number
  // counts.
  scratch.resize(static_cast<std::size_t>(std::min<SQLLEN>(read, length)));
  return TrimControl(scratch);
}

std::string TODBCStatement::FieldAsString(const std::string& name) {
  const std::int32_t position = ColumnIndex(name);
  return position < 0 ? "" : GetString(position);
}

std::int32_t TODBCStatement::FieldAsInteger(const std::string& name) {
  const std::int32_t position = ColumnIndex(name);
  if (position < 0) return 0;
  if (FBindColumns) return WholeNumber(BufToStr(FBuffers[static_cast<std::size_t>(position)]));
  SQLINTEGER value = 0;
  // The driver converts to a fixed-size type here and ignores the buffer length of 0. A NULL
  // leaves value untouched, hence its start at 0.
  GetData(position, SQL_C_LONG, &value, 0);
  return value;
}

}  // namespace corvanta
