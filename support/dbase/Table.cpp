#include "support/dbase/Table.h"

#include <algorithm>
#include <cstring>

#include "support/FileSys.h"
#include "support/dbase/FieldCodec.h"
#include "support/dbase/TablePaths.h"

namespace corvanta::dbase {
namespace {

constexpr std::size_t kReadBlockBytes = 64 * 1024;
constexpr std::size_t kPendingBytes = 1024 * 1024;

}  // namespace

Table::Table(Env& env, std::string path, const TableOptions& options)
    : env_(env),
      path_(std::move(path)),
      readOnly_(options.readOnly),
      openIndex_(options.openIndex),
      clock_(options.clock ? options.clock : SystemClock::Shared()) {}

Table::~Table() { Flush(); }

std::unique_ptr<Table> Table::Open(Env& env, const std::string& path, const TableOptions& options,
                                   std::string& error) {
  auto file = env.Open(path, options.readOnly ? Env::Mode::Read : Env::Mode::ReadWrite);
  if (!file) {
    error = "cannot open the table " + path;
    return nullptr;
  }
  std::unique_ptr<Table> table(new Table(env, path, options));
  if (!table->Init(std::move(file), error)) return nullptr;
  const MemoKind memo = table->header_.Memo();
  if (memo != MemoKind::None) {
    table->memo_ = MemoFile::Open(env, TablePaths::WithExtension(path, MemoFile::Extension(memo)), memo,
                                  !options.readOnly, error);
    if (!table->memo_) return nullptr;
  }
  if (options.openIndex && env.Exists(TablePaths::WithExtension(path, ".cdx")) && !table->OpenIndex(error))
    return nullptr;
  return table;
}

std::unique_ptr<Table> Table::Create(Env& env, const std::string& path, std::uint8_t version, std::uint8_t codePage,
                                     const std::vector<FieldSpec>& fields, const TableOptions& options,
                                     std::string& error) {
  DbfHeader header;
  if (!BuildHeader(version, codePage, fields, header, error)) return nullptr;
  const auto clock = options.clock ? options.clock : SystemClock::Shared();
  const LocalTime now = clock->Now();
  header.Stamp(now.year, now.month, now.day);
  const std::string cdx = TablePaths::WithExtension(path, ".cdx");
  if (env.Exists(cdx) && !env.Remove(cdx)) {
    error = "cannot remove the old index " + cdx;
    return nullptr;
  }
  auto file = env.Open(path, Env::Mode::Create);
  std::string bytes = header.bytes;
  bytes.push_back(kEndOfFile);
  if (!file || !file->WriteAt(0, bytes.data(), bytes.size())) {
    error = "cannot write the table " + path;
    return nullptr;
  }
  const MemoKind memo = header.Memo();
  std::unique_ptr<MemoFile> memoFile;
  if (memo != MemoKind::None) {
    memoFile = MemoFile::Create(env, TablePaths::WithExtension(path, MemoFile::Extension(memo)), memo, error);
    if (!memoFile) return nullptr;
  }
  TableOptions own = options;
  own.readOnly = false;
  std::unique_ptr<Table> table(new Table(env, path, own));
  if (!table->Init(std::move(file), error)) return nullptr;
  table->memo_ = std::move(memoFile);
  return table;
}

bool Table::Init(std::unique_ptr<File> file, std::string& error) {
  file_ = std::move(file);
  if (!ReadHeader(*file_, header_, error)) return false;
  const std::int64_t size = file_->Size();
  const std::uint64_t end = header_.headerLength + static_cast<std::uint64_t>(header_.recordCount) * header_.recordLength;
  if (size < 0 || static_cast<std::uint64_t>(size) < end) {
    error = "the record count does not fit the file size";
    return false;
  }
  char marker = 0;
  eofMissing_ = static_cast<std::uint64_t>(size) == end || !file_->ReadAt(end, &marker, 1) || marker != kEndOfFile;
  diskCount_ = header_.recordCount;
  descs_.reserve(header_.fields.size());
  for (std::size_t i = 0; i < header_.fields.size(); ++i) {
    const DbfField& f = header_.fields[i];
    descs_.push_back(FieldDesc{f.name, f.type, f.length, f.decimals, f.offset});
    if (f.system) continue;
    std::string key = f.name;
    for (char& c : key) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    byName_.emplace(std::move(key), static_cast<int>(visible_.size()));
    visible_.push_back(static_cast<int>(i));
  }
  blank_ = BlankRecord(header_);
  record_ = blank_;
  original_ = blank_;
  return true;
}

int Table::FieldIndex(std::string_view name) const {
  if (name.empty() || name.size() > 10) return -1;
  char upper[11];
  for (std::size_t i = 0; i < name.size(); ++i)
    upper[i] = static_cast<char>(name[i] >= 'a' && name[i] <= 'z' ? name[i] - 32 : name[i]);
  const auto it = byName_.find(std::string(upper, name.size()));
  return it == byName_.end() ? -1 : it->second;
}

const FieldDesc* Table::FindField(std::string_view name) const {
  const int i = FieldIndex(name);
  return i < 0 ? nullptr : &descs_[static_cast<std::size_t>(visible_[static_cast<std::size_t>(i)])];
}

std::string_view Table::Raw(const FieldDesc& field) const {
  const std::string& r = current_ == 0 ? blank_ : record_;
  return std::string_view(r).substr(static_cast<std::size_t>(field.offset), static_cast<std::size_t>(field.length));
}

std::string_view Table::Raw(int index) const {
  const DbfField& f = Field(index);
  const std::string& r = current_ == 0 ? blank_ : record_;
  return std::string_view(r).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length));
}

bool Table::ReadBlock(std::uint32_t recno) {
  const std::size_t len = header_.recordLength;
  const std::uint32_t perBlock = static_cast<std::uint32_t>(std::max<std::size_t>(1, kReadBlockBytes / len));
  const std::uint32_t n = std::min(perBlock, diskCount_ - recno + 1);
  cache_.resize(static_cast<std::size_t>(n) * len);
  cacheFirst_ = 0;
  if (!file_->ReadAt(header_.headerLength + static_cast<std::uint64_t>(recno - 1) * len, cache_.data(), cache_.size()))
    return false;
  cacheFirst_ = recno;
  cacheCount_ = n;
  return true;
}

bool Table::LoadRecord(std::uint32_t recno) {
  const std::size_t len = header_.recordLength;
  if (recno == 0 || recno > RecordCount()) return false;
  if (recno <= diskCount_) {
    if (cacheFirst_ == 0 || recno < cacheFirst_ || recno >= cacheFirst_ + cacheCount_) {
      if (!ReadBlock(recno)) return false;
    }
    record_.assign(cache_, static_cast<std::size_t>(recno - cacheFirst_) * len, len);
  } else {
    record_.assign(pending_, static_cast<std::size_t>(recno - diskCount_ - 1) * len, len);
  }
  current_ = recno;
  dirty_ = false;
  isNew_ = false;
  return true;
}

bool Table::ReadMemo(int index, std::string& out) {
  out.clear();
  const DbfField& f = Field(index);
  if ((f.type != 'M' && f.type != 'G') || !memo_) return false;
  const std::string_view raw = Raw(index);
  std::uint32_t block = 0;
  if (header_.IsVisualFoxPro()) {
    block = FieldCodec::GetUInt32(raw.data());
  } else {
    const std::string_view digits = FieldCodec::Trim(raw);
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      block = block * 10 + static_cast<std::uint32_t>(c - '0');
    }
  }
  return memo_->Read(block, out);
}

bool Table::CanChange() const { return current_ != 0 && CanWrite(); }

bool Table::CanWrite() const {
  if (readOnly_ || !healthy_) return false;
  if (index_ && !index_->Healthy()) return false;
  for (const auto& t : tags_)
    if (!t.expr) return false;
  return true;
}

bool Table::SetRaw(int index, std::string_view bytes) {
  const DbfField& f = Field(index);
  if (!CanChange() || bytes.size() != static_cast<std::size_t>(f.length)) return false;
  if (!dirty_) original_ = record_;
  std::memcpy(&record_[static_cast<std::size_t>(f.offset)], bytes.data(), bytes.size());
  dirty_ = true;
  return true;
}

bool Table::WriteMemo(int index, std::string_view text) {
  const DbfField& f = Field(index);
  if ((f.type != 'M' && f.type != 'G') || !memo_ || !CanChange()) return false;
  std::uint32_t block = 0;
  if (!text.empty() && !memo_->Write(text, block)) return Fail();
  char raw[10];
  if (header_.IsVisualFoxPro()) {
    FieldCodec::PutUInt32(raw, block);
  } else if (block == 0) {
    std::memset(raw, ' ', 10);
  } else {
    FieldCodec::FormatNumber(block, 10, 0, raw);
  }
  return SetRaw(index, std::string_view(raw, static_cast<std::size_t>(f.length)));
}

bool Table::AppendBlank() {
  if (!CanWrite() || RecordCount() == 0xFFFFFFFFu || !FlushRecord()) return false;
  pending_.append(blank_);
  ++pendingCount_;
  current_ = RecordCount();
  record_ = blank_;
  original_ = blank_;
  dirty_ = true;
  isNew_ = true;
  cursorSynced_ = false;
  return true;
}

bool Table::Delete() {
  if (!CanChange()) return false;
  if (!dirty_) original_ = record_;
  record_[0] = kDeleted;
  dirty_ = true;
  return true;
}

bool Table::FlushRecord() {
  if (!dirty_) return true;
  dirty_ = false;
  if (!healthy_) return false;  // changes after a failed write are dropped
  const std::size_t len = header_.recordLength;
  if (current_ <= diskCount_) {
    if (!file_->WriteAt(header_.headerLength + static_cast<std::uint64_t>(current_ - 1) * len, record_.data(), len))
      return Fail();
    if (cacheFirst_ != 0 && current_ >= cacheFirst_ && current_ < cacheFirst_ + cacheCount_)
      std::memcpy(&cache_[static_cast<std::size_t>(current_ - cacheFirst_) * len], record_.data(), len);
  } else {
    std::memcpy(&pending_[static_cast<std::size_t>(current_ - diskCount_ - 1) * len], record_.data(), len);
  }
  headerDirty_ = true;
  if (!tags_.empty()) {
    // Other programs follow the index to the records, so the records go out first.
    if (current_ > diskCount_ && !FlushAppends()) return false;
    if (!UpdateKeys(isNew_)) return Fail();
  }
  isNew_ = false;
  if (pending_.size() >= kPendingBytes) return FlushAppends();
  return true;
}

bool Table::FlushAppends() {
  if (pendingCount_ == 0) return true;
  const std::uint64_t at = header_.headerLength + static_cast<std::uint64_t>(diskCount_) * header_.recordLength;
  pending_.push_back(kEndOfFile);
  const bool ok = file_->WriteAt(at, pending_.data(), pending_.size());
  pending_.pop_back();
  if (!ok) {
    // The header still counts only the old records; put their end mark back if we can.
    const char eof = kEndOfFile;
    file_->WriteAt(at, &eof, 1);
    return Fail();
  }
  diskCount_ += pendingCount_;
  pendingCount_ = 0;
  pending_.clear();
  eofMissing_ = false;
  return WriteHeader();
}

bool Table::WriteHeader() {
  const LocalTime now = clock_->Now();
  header_.recordCount = diskCount_;
  header_.Stamp(now.year, now.month, now.day);
  if (!file_->WriteAt(0, header_.bytes.data(), 32)) return Fail();
  headerDirty_ = false;
  return true;
}

bool Table::Flush() {
  if (readOnly_ || !healthy_) return healthy_;
  if (!FlushRecord() || !FlushAppends()) return false;
  return !headerDirty_ || WriteHeader();
}

bool Table::Fail() {
  healthy_ = false;
  return false;
}

MoveResult Table::Land(std::uint32_t recno) {
  if (recno == 0) {
    current_ = 0;
    return MoveResult::Eof;
  }
  if (!LoadRecord(recno)) {
    current_ = 0;
    return MoveResult::Error;
  }
  return MoveResult::Ok;
}

MoveResult Table::Top() {
  if (!FlushRecord()) return MoveResult::Error;
  if (TagState* t = Selected()) {
    const std::uint32_t rec = t->tag->First();
    cursorSynced_ = rec != 0;
    return Land(rec);
  }
  return Land(RecordCount() > 0 ? 1 : 0);
}

MoveResult Table::Bottom() {
  if (!FlushRecord()) return MoveResult::Error;
  if (TagState* t = Selected()) {
    const std::uint32_t rec = t->tag->Last();
    cursorSynced_ = rec != 0;
    return Land(rec);
  }
  return Land(RecordCount());
}

MoveResult Table::Go(std::uint32_t recno) {
  if (!FlushRecord()) return MoveResult::Error;
  cursorSynced_ = false;
  return Land(recno <= RecordCount() ? recno : 0);
}

MoveResult Table::Skip(std::int32_t count) {
  if (!FlushRecord()) return MoveResult::Error;
  if (TagState* t = Selected()) return SkipInTag(*t, count);
  const std::int64_t n = RecordCount();
  std::int64_t target;
  if (current_ == 0) {
    if (count >= 0) return Land(0);
    target = n + 1 + count;  // back from the end
  } else {
    target = static_cast<std::int64_t>(current_) + count;
  }
  if (target < 1) {
    Land(n > 0 ? 1 : 0);
    return MoveResult::Bof;
  }
  if (target > n) return Land(0);
  return Land(static_cast<std::uint32_t>(target));
}

}  // namespace corvanta::dbase
