/*
 * Repairs a table in place and makes empty copies of one, working on file handles from Env. Both
 * functions read the header with ReadHeader and then change it twice over, in the decoded fields
 * and in header.bytes, because the raw bytes are what gets written. In the copy the companion
 * files are dealt with first and the table is written last, so a failed index removal or memo file
 * leaves the target table itself untouched.
 */
#include "support/dbase/TableFiles.h"

#include "support/dbase/DbfHeader.h"
#include "support/dbase/FieldCodec.h"
#include "support/dbase/Memo.h"
#include "support/dbase/TablePaths.h"

namespace corvanta::dbase::TableFiles {

bool Repair(Env& env, const std::string& path, std::string& error) {
  auto file = env.Open(path, Env::Mode::ReadWrite);
  if (!file) {
    error = "cannot open the table " + path;
    return false;
  }
  DbfHeader header;
  if (!ReadHeader(*file, header, error)) return false;
  const std::int64_t size = file->Size();
  // Also keeps the unsigned subtraction below from wrapping round to a huge count.
  if (size < header.headerLength) {
    error = "cannot read the table size";
    return false;
  }
  const std::uint64_t len = header.recordLength;
  // The division drops a partial last record: with a 97-byte header, 20-byte records and a size of
  // 150, 53 / 20 gives 2.
  std::uint64_t count = (static_cast<std::uint64_t>(size) - header.headerLength) / len;
  if (count > 0xFFFFFFFFull) count = 0xFFFFFFFFull;
  // Whole records at the end whose deletion flag is no flag are not records.
  while (count > 0) {
    char flag = 0;
    if (!file->ReadAt(header.headerLength + (count - 1) * len, &flag, 1)) {
      error = "cannot read the records";
      return false;
    }
    if (flag == kLive || flag == kDeleted) break;
    --count;
  }
  const std::uint64_t end = header.headerLength + count * len;
  const char eof = kEndOfFile;
  header.recordCount = static_cast<std::uint32_t>(count);
  header.tableFlags &= static_cast<std::uint8_t>(~kTableFlagCdx);
  FieldCodec::PutUInt32(&header.bytes[4], header.recordCount);
  header.bytes[28] = static_cast<char>(header.tableFlags);
  // The header goes last, so the new count is stored only once the marker is written and the rest
  // cut off. Its first 32 bytes hold both changed values; the field descriptors after them stay as
  // they are.
  if (!file->WriteAt(end, &eof, 1) || !file->Truncate(end + 1) || !file->WriteAt(0, header.bytes.data(), 32)) {
    error = "cannot write the table " + path;
    return false;
  }
  return true;
}

bool CopyStructure(Env& env, const std::string& source, const std::string& target, std::string& error) {
  DbfHeader header;
  std::uint32_t blockSize = 0;
  {
    auto in = env.Open(source, Env::Mode::Read);
    if (!in) {
      error = "cannot open the table " + source;
      return false;
    }
    if (!ReadHeader(*in, header, error)) return false;
  }
  const MemoKind memo = header.Memo();
  if (memo == MemoKind::Fpt) {
    auto memoFile = MemoFile::Open(env, TablePaths::WithExtension(source, ".fpt"), memo, false, error);
    blockSize = memoFile ? memoFile->BlockSize() : 64;  // a lost memo file does not stop a copy of the fields
  }
  header.recordCount = 0;
  header.tableFlags &= static_cast<std::uint8_t>(~kTableFlagCdx);
  FieldCodec::PutUInt32(&header.bytes[4], 0);
  header.bytes[28] = static_cast<char>(header.tableFlags);
  const std::string cdx = TablePaths::WithExtension(target, ".cdx");
  if (env.Exists(cdx) && !env.Remove(cdx)) {
    error = "cannot remove the old index " + cdx;
    return false;
  }
  if (memo != MemoKind::None) {
    const std::string memoPath = TablePaths::WithExtension(target, MemoFile::Extension(memo));
    auto file = env.Open(memoPath, Env::Mode::Create);
    std::unique_ptr<MemoFile> made;
    if (file) {
      made = memo == MemoKind::Fpt ? CreateFpt(std::move(file), static_cast<std::uint16_t>(blockSize), error)
                                   : CreateDbt(std::move(file), error);
    }
    // A failed open and a failed create both end here with made still null.
    if (!made) {
      error = "cannot create the memo file " + memoPath;
      return false;
    }
  }
  auto out = env.Open(target, Env::Mode::Create);
  std::string bytes = header.bytes;
  bytes.push_back(kEndOfFile);
  if (!out || !out->WriteAt(0, bytes.data(), bytes.size())) {
    error = "cannot write the table " + target;
    return false;
  }
  return true;
}

}  // namespace corvanta::dbase::TableFiles
