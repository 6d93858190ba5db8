#pragma once
#include <sql.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvanta {

// The kind of a result column, from its ODBC SQL type.
enum TColumnKind : std::uint8_t {
  ckUnknown = 0,
  ckString = 1,
  ckInteger = 2,
  ckFloat = 3,
  ckBoolean = 4,
  ckDate = 5,
  ckTime = 6,
  ckDateTime = 7,
  ckLongText = 8,
};

// The kind of an ODBC SQL type. A type that is not listed gives ckUnknown and sets the
// size to 0; SQL_UNKNOWN_TYPE gives ckUnknown and keeps it.
TColumnKind ColumnKindOfType(SQLSMALLINT sqlType, std::int32_t& size);

// One described result column.
struct TColInfo {
  static constexpr std::size_t kMaxName = 128;
  std::string Name;      // upper-cased (a to z), at most 128 characters
  TColumnKind Kind = ckUnknown;
  std::int32_t Size = 0;  // display size (or SQLDescribeCol's column size)
  // Length/indicator cell that the driver writes at each fetch of a bound column; the
  // buffer length when bound, 0 otherwise. SQLLEN wide, as SQLBindCol requires.
  SQLLEN DataLen = 0;
};

// The described columns of a result; item p is result column p + 1. Records keep their
// addresses while listed (bound columns point at their DataLen).
class TColInfoList {
 public:
  void Clear() { FItems.clear(); }
  // Appends a record with the name upper-cased and cut to 128 characters; its position.
  std::int32_t AddColumn(const std::string& name, TColumnKind kind, std::int32_t size);
  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  TColInfo& operator[](std::int32_t position) { return *FItems[static_cast<std::size_t>(position)]; }
  const TColInfo& operator[](std::int32_t position) const { return *FItems[static_cast<std::size_t>(position)]; }

 private:
  std::vector<std::unique_ptr<TColInfo>> FItems;
};

}  // namespace corvanta
