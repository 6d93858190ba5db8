/*
 * Runs an open table: which record is current, where its bytes lie and when changes reach the
 * disk. Top, Bottom and Go first call FlushRecord and then Land, where LoadRecord points rec_ into
 * the read cache or the pending rows. The first change to a stored record copies it into record_,
 * and FlushRecord writes it back and brings the tags' keys up to date. Appended rows wait in
 * pending_ until FlushAppends writes them and then the header. A failed write ends in Fail, after
 * which changes are refused.
 */
#include "support/dbase/Table.h"

#include <algorithm>
#include <cstring>

#include "support/FileSys.h"
#include "support/dbase/FieldCodec.h"
#include "support/dbase/TableFiles.h"
#include "support/dbase/TablePaths.h"

namespace corvanta::dbase {
namespace {

constexpr std::size_t kReadBlockBytes = 64 * 1024;
constexpr std::size_t kJumpBlockBytes = 2 * 1024;
constexpr std::size_t kPendingBytes = 1024 * 1024;

}  // namespace

Table::Table(Env& env, std::string path, const TableOptions& options)
    : env_(env),
      path_(std::move(path)),
      readOnly_(options.readOnly),
      openIndex_(options.openIndex),
      clock_(options.clock ? options.clock : SystemClock::Shared()) {}

// The result is lost here; a caller that must know whether the last changes were written calls
// Flush() first.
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
  if (!TableFiles::WriteEmpty(env, path, header, 64, error)) return nullptr;
  TableOptions own = options;
  // A table just created is opened for writing whatever the options say, so that it can be filled.
  own.readOnly = false;
  return Open(env, path, own, error);
}

bool Table::Init(std::unique_ptr<File> file, std::string& error) {
  file_ = std::move(file);
  if (!ReadHeader(*file_, header_, error)) return false;
  const std::int64_t size = file_->Size();
  // A 296-byte header and 3 records of 50 bytes end at 446. A shorter file is refused, a longer
  // one accepted; the product is taken in 64 bits so that large tables do not wrap.
  const std::uint64_t end = header_.headerLength + static_cast<std::uint64_t>(header_.recordCount) * header_.recordLength;
  if (size < 0 || static_cast<std::uint64_t>(size) < end) {
    error = "the record count does not fit the file size";
    return false;
  }
  char marker = 0;
  // True when the file stops exactly at `end` or has some other byte there. WriteHeader then adds
  // the mark with the first change.
  eofMissing_ = static_cast<std::uint64_t>(size) == end || !file_->ReadAt(end, &marker, 1) || marker != kEndOfFile;
  diskCount_ = header_.recordCount;
  descs_.reserve(header_.fields.size());
  for (std::size_t i = 0; i < header_.fields.size(); ++i) {
    const DbfField& f = header_.fields[i];
    descs_.push_back(FieldDesc{f.name, f.type, f.length, f.decimals, f.offset});
    // Hidden fields stay in descs_, which runs parallel to header_.fields, but get no name or
    // index. With fields A, hidden, B, the name B gives index 1, and visible_[1] gives position 2.
    // For a repeated name emplace keeps the first.
    if (f.system) continue;
    std::string key = f.name;
    for (char& c : key) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    byName_.emplace(std::move(key), static_cast<int>(visible_.size()));
    visible_.push_back(static_cast<int>(i));
  }
  blank_ = BlankRecord(header_);
  record_ = blank_;
  original_ = blank_;
  rec_ = record_.data();
  return true;
}

// Scans ask for the same few names on every row: the last ones are remembered, each in one
// of two places, so that two names of one scan rarely push each other out.
int Table::LookUpName(std::string_view name, const NameKey& key) const {
  // Large enough because FieldIndex turns away names over 10 bytes before calling this.
  char upper[11];
  for (std::size_t i = 0; i < name.size(); ++i)
    upper[i] = static_cast<char>(name[i] >= 'a' && name[i] <= 'z' ? name[i] - 32 : name[i]);
  const auto it = byName_.find(std::string(upper, name.size()));
  NameHit* first = &recent_[key.slot];
  NameHit* second = &recent_[key.slot ^ 1];
  // An empty place of the pair is filled first; with both taken, the name's own slot is
  // overwritten. Unknown names are remembered too, as -1, so asking again for a missing field
  // skips the map.
  NameHit* hit = first->a == ~0ull ? first : second->a == ~0ull ? second : first;
  *hit = NameHit{key.a, key.b, it == byName_.end() ? -1 : it->second};
  return hit->index;
}

const FieldDesc* Table::FindField(std::string_view name) const {
  const int i = FieldIndex(name);
  return i < 0 ? nullptr : &descs_[static_cast<std::size_t>(visible_[static_cast<std::size_t>(i)])];
}

// The view points into the record's buffer and is not a copy, so it must be used before the table
// moves or the record changes.
std::string_view Table::Raw(const FieldDesc& field) const {
  const char* r = current_ == 0 ? blank_.data() : rec_;
  return std::string_view(r + field.offset, static_cast<std::size_t>(field.length));
}

std::string_view Table::Raw(int index) const {
  const DbfField& f = Field(index);
  const char* r = current_ == 0 ? blank_.data() : rec_;
  return std::string_view(r + f.offset, static_cast<std::size_t>(f.length));
}

bool Table::ReadBlock(std::uint32_t recno) {
  const std::size_t len = header_.recordLength;
  // A scan reads large blocks; a jump (a seek, a d4go) only the records near it.
  const bool sequential = recno == cacheFirst_ + cacheCount_ || recno == 1;
  const std::size_t bytes = sequential ? kReadBlockBytes : kJumpBlockBytes;
  // With 100-byte records a scan reads 655 at once and a jump 20; a record longer than the block
  // is still read whole, as one.
  const std::uint32_t perBlock = static_cast<std::uint32_t>(std::max<std::size_t>(1, bytes / len));
  const std::uint32_t n = std::min(perBlock, diskCount_ - recno + 1);
  cache_.resize(static_cast<std::size_t>(n) * len);
  // Marked empty before the read, because the old block is already being overwritten; after a
  // failed read nothing in cache_ may pass for a record.
  cacheFirst_ = 0;
  if (!file_->ReadAt(header_.headerLength + static_cast<std::uint64_t>(recno - 1) * len, cache_.data(), cache_.size()))
    return false;
  cacheFirst_ = recno;
  cacheCount_ = n;
  return true;
}

// Clears dirty_, so the caller must have run FlushRecord first or the old record's changes are
// lost. A false return leaves current_ as it was, and Land then sets it to 0.
bool Table::LoadRecord(std::uint32_t recno) {
  const std::size_t len = header_.recordLength;
  if (recno == 0 || recno > RecordCount()) return false;
  if (recno <= diskCount_) {
    if (cacheFirst_ == 0 || recno < cacheFirst_ || recno >= cacheFirst_ + cacheCount_) {
      if (!ReadBlock(recno)) return false;
    }
    rec_ = cache_.data() + static_cast<std::size_t>(recno - cacheFirst_) * len;
  } else {
    // Pending rows are numbered on from the file's: with 10 records on disk, record 12 is the
    // second pending row, at offset 1 * len.
    rec_ = pending_.data() + static_cast<std::size_t>(recno - diskCount_ - 1) * len;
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
    // Ten digits can say more than a block number holds; such a reference is damage.
    std::uint64_t number = 0;
    bool digits = true;
    for (char c : FieldCodec::Trim(raw)) {
      // Digits stop counting once the number passes 0xFFFFFFFF, so the multiplication cannot
      // overflow 64 bits. "4294967296" ends one above the limit and is treated as damage. If Trim
      // leaves nothing, the number stays 0, the empty memo.
      digits = digits && c >= '0' && c <= '9' && number <= 0xFFFFFFFFu;
      if (digits) number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // An unreadable reference reads as block 0xFFFFFFFF, which no memo file reaches.
    block = digits && number <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(number) : 0xFFFFFFFFu;
  }
  if (memo_->Read(block, out)) return true;
  lastError_ = "cannot read the memo of field " + f.name + " in record " + std::to_string(current_) + " of " + path_;
  return false;
}

bool Table::SetRaw(int index, std::string_view bytes) {
  if (bytes.size() != static_cast<std::size_t>(Field(index).length)) return false;
  char* at = ChangeField(index);
  if (at) std::memcpy(at, bytes.data(), bytes.size());
  return at != nullptr;
}

char* Table::StartChange() {
  // The index update needs the record as it was before the change; without tags the copy is
  // skipped.
  if (!tags_.empty()) original_.assign(rec_, record_.size());
  // Appended records are changed where they wait in pending_.
  if (current_ <= diskCount_ && rec_ != record_.data()) {
    // Changes are made in record_ so that cache_ keeps what the file holds until the write has
    // succeeded. When rec_ already points to record_, after an earlier flush of the same record,
    // there is nothing to copy.
    std::memcpy(record_.data(), rec_, record_.size());
    rec_ = record_.data();
  }
  dirty_ = true;
  return rec_;
}

bool Table::WriteMemo(int index, std::string_view text) {
  const DbfField& f = Field(index);
  // CanChange() is asked before the memo is written, so a refused change leaves no unused blocks
  // in the memo file.
  if ((f.type != 'M' && f.type != 'G') || !memo_ || !CanChange()) return false;
  std::uint32_t block = 0;
  // The memo goes out before the record refers to it, so a failed memo write leaves the old
  // reference in place. Empty text writes no blocks and is stored as block 0.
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
  // FlushRecord may write out and empty pending_, so it has to run before the new row is added.
  if (!CanWrite() || RecordCount() == 0xFFFFFFFFu || !FlushRecord()) return false;
  pending_.append(blank_);
  // Set after the append, which may move the buffer. pendingCount_ is still the old count here and
  // so the index of the new row.
  rec_ = pending_.data() + static_cast<std::size_t>(pendingCount_) * header_.recordLength;
  ++pendingCount_;
  current_ = RecordCount();
  // The row starts out dirty, so Writable() skips StartChange, and the record before the change
  // has to be noted here.
  if (!tags_.empty()) original_ = blank_;
  dirty_ = true;
  isNew_ = true;
  cursorSynced_ = false;
  return true;
}

bool Table::Delete() {
  if (!CanChange()) return false;
  // The record's first byte is its deletion mark; the row keeps its place and number until Pack
  // removes it.
  Writable()[0] = kDeleted;
  return true;
}

bool Table::FlushRecord() {
  if (!dirty_) return true;
  // Cleared before the write, so a failed change is given up and not tried again by the next move.
  dirty_ = false;
  if (!healthy_) return false;  // changes after a failed write are dropped
  const std::size_t len = header_.recordLength;
  if (current_ <= diskCount_) {
    if (!file_->WriteAt(header_.headerLength + static_cast<std::uint64_t>(current_ - 1) * len, rec_, len))
      return Fail();
    // The cached block may hold this record too, and a later LoadRecord would otherwise bring back
    // the old bytes.
    if (cacheFirst_ != 0 && current_ >= cacheFirst_ && current_ < cacheFirst_ + cacheCount_)
      std::memcpy(&cache_[static_cast<std::size_t>(current_ - cacheFirst_) * len], rec_, len);
  }
  headerDirty_ = true;
  if (!tags_.empty()) {
    // Other programs follow the index to the records, so the records go out first.
    if (current_ > diskCount_ && !FlushAppends()) return false;
    if (!UpdateKeys(isNew_)) return Fail();
  }
  isNew_ = false;
  // Reached with rows still pending only when the table has no tags: they collect up to 1 MiB
  // before a write. With tags, FlushAppends has already emptied pending_.
  if (pending_.size() >= kPendingBytes) return FlushAppends();
  return true;
}

bool Table::FlushAppends() {
  if (pendingCount_ == 0) return true;
  const std::uint64_t at = header_.headerLength + static_cast<std::uint64_t>(diskCount_) * header_.recordLength;
  // The current record may sit in pending_, which is about to grow and be emptied.
  if (current_ > diskCount_ && rec_ != record_.data()) {
    std::memcpy(record_.data(), rec_, record_.size());
    rec_ = record_.data();
  }
  // The rows and the new end mark go out in one write, which starts where the old mark stood and
  // replaces it. The mark is taken off again at once, since pending_ must hold whole records only.
  pending_.push_back(kEndOfFile);
  const bool ok = file_->WriteAt(at, pending_.data(), pending_.size());
  pending_.pop_back();
  if (!ok) return CutBack(at);
  const std::uint32_t before = diskCount_;
  diskCount_ += pendingCount_;
  pendingCount_ = 0;
  pending_.clear();
  eofMissing_ = false;
  if (WriteHeader()) return true;
  // Set back before CutBack, whose message names this count, so that the table again ends at its
  // former last row.
  diskCount_ = before;
  return CutBack(at);
}

// After a failed append the file ends again where the header's count says: whatever part of
// the new records reached the disk goes, so no reader, and no repair that counts the whole
// records in the file, takes them (or a torn one) for rows. Cutting needs no free space.
bool Table::CutBack(std::uint64_t end) {
  lastError_ = "cannot write the rows appended to " + path_ + ": it keeps its " + std::to_string(diskCount_) + " rows";
  const char eof = kEndOfFile;
  const std::int64_t size = file_->Size();
  // The mark is written over the first new byte and the rest cut off after it. If even that write
  // fails, the file is cut at `end` without a mark.
  if (size > static_cast<std::int64_t>(end) && file_->WriteAt(end, &eof, 1)) file_->Truncate(end + 1);
  else if (size > static_cast<std::int64_t>(end)) file_->Truncate(end);
  return Fail();
}

bool Table::WriteHeader() {
  if (eofMissing_) {
    // A file another program left without its end mark gets it with our first change.
    const char eof = kEndOfFile;
    if (!file_->WriteAt(header_.headerLength + static_cast<std::uint64_t>(diskCount_) * header_.recordLength, &eof, 1))
      return Fail();
    eofMissing_ = false;
  }
  const LocalTime now = clock_->Now();
  header_.recordCount = diskCount_;
  header_.Stamp(now.year, now.month, now.day);
  // The record count and date lie in the first 32 bytes, so the field descriptions behind them are
  // not rewritten.
  if (!file_->WriteAt(0, header_.bytes.data(), 32)) return Fail();
  headerDirty_ = false;
  return true;
}

bool Table::Flush() {
  if (readOnly_ || !healthy_) return healthy_;
  if (!FlushRecord() || !FlushAppends()) return false;
  // FlushAppends writes the header itself when it had rows, so this catches changes made to stored
  // records only.
  return !headerDirty_ || WriteHeader();
}

// Noted once: afterwards nothing more is written, so nothing more can fail.
bool Table::Fail() {
  // An earlier message, such as the one CutBack sets, is more exact and is kept. The false result
  // lets callers end with `return Fail()`.
  if (healthy_ && lastError_.empty()) lastError_ = "cannot write the table " + path_;
  healthy_ = false;
  return false;
}

MoveResult Table::Land(std::uint32_t recno) {
  if (recno == 0) {
    current_ = 0;
    return MoveResult::Eof;
  }
  if (!LoadRecord(recno)) {
    // The buffer behind rec_ may already be overwritten, so no record stays current; Raw then
    // gives blanks.
    current_ = 0;
    lastError_ = "cannot read record " + std::to_string(recno) + " of " + path_;
    return MoveResult::Error;
  }
  return MoveResult::Ok;
}

MoveResult Table::TagDamaged(const TagState& t) {
  current_ = 0;
  cursorSynced_ = false;
  lastError_ = "damaged index " + index_->Path() + ": tag " + t.tag->Name() + " cannot be read";
  return MoveResult::Error;
}

MoveResult Table::Top() {
  if (!FlushRecord()) return MoveResult::Error;
  if (TagState* t = Selected()) {
    const std::uint32_t rec = t->tag->First();
    // First() gives 0 for an empty tag as well as for an unreadable one; only Damaged() separates
    // Eof from an error.
    if (rec == 0 && t->tag->Damaged()) return TagDamaged(*t);
    cursorSynced_ = rec != 0;
    return Land(rec);
  }
  return Land(RecordCount() > 0 ? 1 : 0);
}

MoveResult Table::Bottom() {
  if (!FlushRecord()) return MoveResult::Error;
  if (TagState* t = Selected()) {
    const std::uint32_t rec = t->tag->Last();
    if (rec == 0 && t->tag->Damaged()) return TagDamaged(*t);
    cursorSynced_ = rec != 0;
    return Land(rec);
  }
  return Land(RecordCount());
}

MoveResult Table::Go(std::uint32_t recno) {
  if (!FlushRecord()) return MoveResult::Error;
  // The tag's cursor has not followed this move, so it no longer stands on the current record.
  cursorSynced_ = false;
  // A number past the last record ends at Eof with no record current, not in an error.
  return Land(recno <= RecordCount() ? recno : 0);
}

MoveResult Table::Skip(std::int32_t count) {
  if (!FlushRecord()) return MoveResult::Error;
  if (TagState* t = Selected()) return SkipInTag(*t, count);
  const std::int64_t n = RecordCount();
  std::int64_t target;
  if (current_ == 0) {
    if (count >= 0) return Land(0);
    // With 10 records, Skip(-1) from the end gives 10 + 1 - 1 = 10, the last record.
    target = n + 1 + count;  // back from the end
  } else {
    target = static_cast<std::int64_t>(current_) + count;
  }
  if (target < 1) {
    // Skip(-5) from record 3 gives -2: record 1 becomes current and Bof tells the caller that the
    // move was cut short. An empty table has no record to land on.
    Land(n > 0 ? 1 : 0);
    return MoveResult::Bof;
  }
  if (target > n) return Land(0);
  return Land(static_cast<std::uint32_t>(target));
}

}  // namespace corvanta::dbase
