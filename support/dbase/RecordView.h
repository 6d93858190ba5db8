#pragma once
#include <string>
#include <string_view>

namespace corvanta::dbase {

// One field of a table's record layout, as key expressions see it.
struct FieldDesc {
  std::string name;   // as in the table header
  char type = 'C';    // C N F L D M I B T Y
  int length = 0;     // bytes in the record
  int decimals = 0;
  int offset = 0;     // the table's own offset of the field; key expressions only pass it back
};

// Read access to the fields of a table's current record; the table implements it.
class RecordView {
 public:
  virtual ~RecordView() = default;
  // The field of that name without regard to case; nullptr when the table has none.
  virtual const FieldDesc* FindField(std::string_view name) const = 0;
  // The raw bytes of the field in the current record: field.length bytes, ASCII as stored
  // for C N F L D, 4-byte little-endian for I, 8-byte little-endian double for B.
  virtual std::string_view Raw(const FieldDesc& field) const = 0;
};

}  // namespace corvanta::dbase
