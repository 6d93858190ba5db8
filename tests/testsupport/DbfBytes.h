#pragma once
#include <cstdint>
#include <string>

namespace corvanta::test {

// Overwrites bytes of one record of a closed .dbf file, at an offset within the record (the
// deletion flag is byte 0, the first field starts at 1), as other programs may have
// written them; fails the test when the file cannot be changed.
void PokeRecordBytes(const std::string& dbfPath, int record, int offset, const std::string& bytes);

// What a closed .dbf file holds: the record count of its header, and the whole records
// after the header (an end mark or a partial record left over does not make one).
struct DbfCounts {
  std::uint32_t header = 0;
  std::uint64_t whole = 0;
};
DbfCounts ReadDbfCounts(const std::string& dbfPath);

// Gives the memo of a FoxPro memo field (by name, letter case ignored) of one record a length
// that reaches past the end of its .fpt file, as a memo file cut short or overwritten leaves it.
void MemoPastTheEnd(const std::string& dbfPath, const std::string& fptPath, int record, const std::string& field);

}  // namespace corvanta::test
