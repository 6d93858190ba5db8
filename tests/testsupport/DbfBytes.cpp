/*
 * Reads and changes closed table files byte by byte, without going through a dBase session, so a
 * test can compare a header with its content or plant damage. The functions share one view of the
 * header: its length in bytes 8 and 9, the record length in bytes 10 and 11, low byte first.
 * Records count from 1.
 */
#include "testsupport/DbfBytes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/AsciiCase.h"
#include "testsupport/TempDir.h"

namespace corvanta::test {

void PokeRecordBytes(const std::string& dbfPath, int record, int offset, const std::string& bytes) {
  std::fstream file(dbfPath, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char header[12] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  ASSERT_TRUE(file.good()) << dbfPath;
  const long headerLength = header[8] | header[9] << 8, recordLength = header[10] | header[11] << 8;
  // With a header of 97 bytes and records of 21, offset 1 of record 3 is byte 97 + 2 * 21 + 1 =
  // 140.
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
  // The division drops a remainder: 43 bytes after the header with records of 21 make 2 whole
  // records. The guards avoid a division by zero and an unsigned wrap when the file ends inside
  // its header.
  if (recordLength > 0 && bytes.size() > headerLength) counts.whole = (bytes.size() - headerLength) / recordLength;
  return counts;
}

void MemoPastTheEnd(const std::string& dbfPath, const std::string& fptPath, int record, const std::string& field) {
  const std::string table = ReadFile(dbfPath);
  ASSERT_GT(table.size(), 32u) << dbfPath;
  auto byte = [&](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(table[at])); };
  const std::size_t header = byte(8) | byte(9) << 8, length = byte(10) | byte(11) << 8;
  // Field descriptors of 32 bytes from byte 32 on, up to the 0x0D that ends them; the
  // record's first byte is the deletion flag.
  std::size_t offset = 1, width = 0;
  for (std::size_t at = 32; at + 32 <= header && table[at] != '\r'; at += 32) {
    const std::string name = table.substr(at, table.find('\0', at) - at);
    if (AsciiUpper(name) == AsciiUpper(field)) {
      width = byte(at + 16);
      break;
    }
    // Fields lie in descriptor order, so after fields of 8 and 20 bytes the next starts at 1 + 8 +
    // 20 = 29.
    offset += byte(at + 16);
  }
  ASSERT_GT(width, 0u) << field << " is no field of " << dbfPath;
  const std::string pointer = table.substr(header + (record - 1) * length + offset, width);
  // The pointer is a block number in text. stoul skips leading blanks but throws on an all-blank
  // pointer, so the record must already have a memo.
  const std::size_t block = std::stoul(pointer);
  std::string memo = ReadFile(fptPath);
  // The memo file's header: the block size, big-endian, in bytes 6 and 7; each block begins
  // with its type and its length, both big-endian.
  const std::size_t blockSize = static_cast<unsigned char>(memo[6]) << 8 | static_cast<unsigned char>(memo[7]);
  ASSERT_LE(block * blockSize + 8, memo.size()) << fptPath;
  // Skips the 4 type bytes and sets the length to 2147483647. With block 8 of 64 bytes, that is
  // bytes 516 to 519.
  memo.replace(block * blockSize + 4, 4, "\x7f\xff\xff\xff");
  WriteFile(fptPath, memo);
}

}  // namespace corvanta::test
