#include "testsupport/DbfBytes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testsupport/TempDir.h"

namespace corvanta::test {

void PokeRecordBytes(const std::string& dbfPath, int record, int offset, const std::string& bytes) {
  std::fstream file(dbfPath, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char header[12] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  ASSERT_TRUE(file.good()) << dbfPath;
  const long headerLength = header[8] | header[9] << 8, recordLength = header[10] | header[11] << 8;
  file.seekp(headerLength + (record - 1) * recordLength + offset);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << dbfPath;
}

DbfCounts ReadDbfCounts(const std::string& dbfPath) {
  const std::string bytes = ReadFile(dbfPath);
  if (bytes.size() < 12) {
    ADD_FAILURE() << "no table header in " << dbfPath;
    return {};
  }
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  const std::uint32_t headerLength = byte(8) | byte(9) << 8, recordLength = byte(10) | byte(11) << 8;
  DbfCounts counts;
  counts.header = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
  if (recordLength > 0 && bytes.size() > headerLength) counts.whole = (bytes.size() - headerLength) / recordLength;
  return counts;
}

}  // namespace corvanta::test
