#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/dbase/Io.h"

namespace corvanta::dbase {

// One field descriptor of a table, as the header gives it.
struct DbfField {
  std::string name;        // as stored, without its NUL padding
  char type = 'C';
  int length = 0;
  int decimals = 0;
  int offset = 0;          // in the record; byte 0 is the deletion flag
  std::uint8_t flags = 0;  // Visual FoxPro field flags (0x01 system, 0x02 nullable, 0x04 binary)
  bool system = false;     // a hidden system column (Visual FoxPro's _NullFlags)
};

// A field to make, for a new table.
struct FieldSpec {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

// Which memo file a table's memo fields live in.
enum class MemoKind { None, Fpt, Dbt };

// The header of a ".dbf" file: the 32-byte prefix, the field descriptors and, for Visual
// FoxPro, the backlink. `bytes` holds the whole header as read, so that everything we do
// not interpret (reserved bytes, descriptor extras, the backlink) is written back as it was.
struct DbfHeader {
  std::uint8_t version = 0x03;
  std::uint32_t recordCount = 0;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::uint8_t tableFlags = 0;   // 0x01 structural .cdx, 0x02 memo (VFP), 0x04 database
  std::uint8_t codePage = 0;
  std::vector<DbfField> fields;
  std::string bytes;

  bool IsVisualFoxPro() const { return version == 0x30 || version == 0x31 || version == 0x32; }
  MemoKind Memo() const;
  // Writes version, date (YY as year - 1900), record count and flags into bytes[0..31].
  void Stamp(int year, int month, int day);
};

inline constexpr std::uint8_t kTableFlagCdx = 0x01;
inline constexpr std::uint8_t kTableFlagMemo = 0x02;
inline constexpr char kEndOfFile = 0x1A;  // ends the record data
inline constexpr char kLive = ' ';
inline constexpr char kDeleted = '*';

// Reads and checks the header of a table file. False with a message when the file is not
// a table of a version we know, or its header or descriptors are damaged; the record
// count is not checked against the file size here.
bool ReadHeader(File& file, DbfHeader& out, std::string& error);

// Builds the header of a new, empty table. Names must be 1..10 letters, digits or
// underscores starting with a letter or underscore (stored upper-cased, unique without
// regard to case); widths follow the type (C 1-254, N/F 1-20, L 1, D 8, M 10 or 4 in
// Visual FoxPro, I 4, B/T/Y 8). False with a message otherwise.
bool BuildHeader(std::uint8_t version, std::uint8_t codePage, const std::vector<FieldSpec>& fields,
                 DbfHeader& out, std::string& error);

// The record bytes of a blank row: blanks, with binary fields zeroed.
std::string BlankRecord(const DbfHeader& header);

}  // namespace corvanta::dbase
