#include "testsupport/DbfBytes.h"

#include <gtest/gtest.h>

#include <fstream>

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

}  // namespace corvanta::test
