#include "support/dbase/Table.h"

namespace corvanta::dbase {
namespace {

constexpr std::size_t kChunkBytes = 1024 * 1024;

}  // namespace

// The records before the deleted ones when no live record follows a deleted one; nullopt
// when one does (or a record cannot be read).
std::optional<std::uint32_t> Table::LiveBeforeDeletedEnd() {
  std::uint32_t live = 0;
  for (std::uint32_t rec = 1; rec <= diskCount_; ++rec) {
    if (!LoadRecord(rec)) return std::nullopt;
    if (rec_[0] == kDeleted) continue;
    if (live + 1 != rec) return std::nullopt;
    ++live;
  }
  return live;
}

// Deleted records only at the end (rows appended and taken back again): the header counts
// the others first, then the file is cut after them, which needs no free space.
bool Table::CutDeletedEnd(std::uint32_t live) {
  current_ = 0;
  const LocalTime now = clock_->Now();
  header_.recordCount = live;
  header_.Stamp(now.year, now.month, now.day);
  if (!file_->WriteAt(0, header_.bytes.data(), 32)) return Fail();
  diskCount_ = live;
  cacheFirst_ = 0;
  headerDirty_ = false;
  const std::uint64_t end = header_.headerLength + static_cast<std::uint64_t>(live) * header_.recordLength;
  const char eof = kEndOfFile;
  eofMissing_ = !file_->WriteAt(end, &eof, 1) || !file_->Truncate(end + 1);
  std::string error;
  return RebuildTags(error) || Fail();
}

// The packed table is written to a file beside the table and renamed over it, so that a
// failure at any point leaves the original untouched.
bool Table::Pack() {
  if (!CanWrite() || !Flush()) return false;
  if (const auto live = LiveBeforeDeletedEnd()) return CutDeletedEnd(*live);
  const std::size_t len = header_.recordLength;
  const std::string temp = path_ + ".pack";
  auto out = env_.Open(temp, Env::Mode::Create);
  if (!out) return false;
  bool ok = true;
  std::uint32_t live = 0;
  std::uint64_t at = header_.headerLength;
  std::string chunk;
  chunk.reserve(kChunkBytes + len);
  for (std::uint32_t rec = 1; rec <= diskCount_ && ok; ++rec) {
    ok = LoadRecord(rec);
    if (!ok) break;
    if (rec_[0] == kDeleted) continue;
    chunk.append(rec_, len);
    ++live;
    if (chunk.size() >= kChunkBytes) {
      ok = out->WriteAt(at, chunk.data(), chunk.size());
      at += chunk.size();
      chunk.clear();
    }
  }
  chunk.push_back(kEndOfFile);
  ok = ok && out->WriteAt(at, chunk.data(), chunk.size());
  DbfHeader packed = header_;
  const LocalTime now = clock_->Now();
  packed.recordCount = live;
  packed.Stamp(now.year, now.month, now.day);
  ok = ok && out->WriteAt(0, packed.bytes.data(), packed.bytes.size());
  out.reset();
  current_ = 0;
  if (!ok || !env_.Rename(temp, path_)) {
    env_.Remove(temp);
    return false;
  }
  auto reopened = env_.Open(path_, Env::Mode::ReadWrite);
  if (!reopened) return Fail();
  file_ = std::move(reopened);
  header_ = std::move(packed);
  diskCount_ = live;
  cacheFirst_ = 0;
  eofMissing_ = false;
  headerDirty_ = false;
  std::string error;
  return RebuildTags(error) || Fail();
}

}  // namespace corvanta::dbase
