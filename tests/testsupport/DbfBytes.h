#pragma once
#include <string>

namespace corvanta::test {

// Overwrites bytes of one record of a closed .dbf file, at an offset within the record (the
// deletion flag is byte 0, the first field starts at 1), as other programs may have
// written them; fails the test when the file cannot be changed.
void PokeRecordBytes(const std::string& dbfPath, int record, int offset, const std::string& bytes);

}  // namespace corvanta::test
