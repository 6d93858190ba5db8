#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/Clock.h"
#include "support/dbase/Cdx.h"
#include "support/dbase/DbfHeader.h"
#include "support/dbase/Io.h"
#include "support/dbase/KeyExpr.h"
#include "support/dbase/Memo.h"
#include "support/dbase/RecordView.h"

namespace corvanta::dbase {

struct TableOptions {
  bool readOnly = false;
  bool openIndex = true;                // open the ".cdx" beside the table when there is one
  std::shared_ptr<const Clock> clock;   // dates the header on change; the system clock when null
};

// A tag to make: name and key expression (no FOR filters).
struct TagSpec {
  std::string name;
  std::string expression;
};

enum class MoveResult { Ok, After, Eof, Bof, Error };

// An open ".dbf" table with its memo file and compound index: one current record held in
// a buffer, written back when the table moves, flushes or closes; appended records are
// collected and written in blocks. The header's record count is written only after the
// records it counts, and the file always ends with 0x1A after data we wrote, so other
// programs may read the table at any time. After a failed write the table refuses every
// further change and leaves the files as the last good write made them.
class Table : public RecordView {
 public:
  // The table at `path` (the ".dbf" file, name matched without regard to case), or nullptr
  // with a message when it, its memo file or its index is missing or damaged, or the
  // record count does not fit the file size.
  static std::unique_ptr<Table> Open(Env& env, const std::string& path, const TableOptions& options,
                                     std::string& error);
  // A new empty table (and memo file when a field is M), replacing files of that name and
  // removing an old ".cdx" of that stem.
  static std::unique_ptr<Table> Create(Env& env, const std::string& path, std::uint8_t version,
                                       std::uint8_t codePage, const std::vector<FieldSpec>& fields,
                                       const TableOptions& options, std::string& error);
  ~Table() override;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Writes the current record, appended records and the header. False when a write failed.
  bool Flush();

  // --- Structure
  const std::string& Path() const { return path_; }
  const DbfHeader& Header() const { return header_; }
  int FieldCount() const { return static_cast<int>(visible_.size()); }
  // Fields in order, hidden system fields left out; index 0..FieldCount()-1.
  const DbfField& Field(int index) const { return header_.fields[static_cast<std::size_t>(visible_[static_cast<std::size_t>(index)])]; }
  // Index of the field (name without regard to case), -1 when none.
  int FieldIndex(std::string_view name) const {
    if (name.empty() || name.size() > 10) return -1;
    NameKey key = KeyOfName(name);
    const NameHit* first = &recent_[key.slot];
    if (first->a == key.a && first->b == key.b) return first->index;
    const NameHit* second = &recent_[key.slot ^ 1];
    if (second->a == key.a && second->b == key.b) return second->index;
    return LookUpName(name, key);
  }
  std::uint32_t RecordCount() const { return diskCount_ + pendingCount_; }
  bool Healthy() const { return healthy_; }
  bool ReadOnly() const { return readOnly_; }
  // Appended records still held in memory (not yet in the file).
  bool PendingAppends() const { return pendingCount_ > 0; }
  // Why the last call failed on a damaged file or a failed read ("" when none did): a
  // damaged tag, a record or memo that cannot be read, a value too wide for its field.
  // The caller reports and clears it.
  const std::string& LastError() const { return lastError_; }
  void ClearLastError() { lastError_.clear(); }
  // Makes the table refuse every further change and write nothing more, as after a failed
  // write: for a change that would store something other than what the caller meant.
  void Refuse(const std::string& why) {
    lastError_ = why;
    Fail();
  }
  // Notes a problem for the caller to report (LastError()) that leaves the table changeable:
  // a value stored other than it was given.
  void Note(const std::string& why) { lastError_ = why; }

  // --- RecordView (key expressions read the current record through it)
  const FieldDesc* FindField(std::string_view name) const override;
  std::string_view Raw(const FieldDesc& field) const override;

  // --- The current record
  std::uint32_t RecNo() const { return current_; }
  bool Deleted() const { return current_ != 0 && rec_[0] == kDeleted; }
  // The field's bytes in the current record; blanks when no record is current.
  std::string_view Raw(int index) const;
  // The memo text of an M field of the current record; false (with LastError()) when the
  // memo is damaged.
  bool ReadMemo(int index, std::string& out);

  // --- Moving. Each first writes the current record's changes.
  MoveResult Top();
  MoveResult Bottom();
  MoveResult Skip(std::int32_t count);
  MoveResult Go(std::uint32_t recno);
  // Selected tag only: the first entry whose key starts with the seek text's key; After
  // when none does (the next key's record is current), Eof when no key follows.
  MoveResult Seek(std::string_view text);
  MoveResult SeekNext(std::string_view text);

  // --- Changing the current record (false without one, or when read-only or failed)
  // Sets the field's bytes (exactly its length).
  bool SetRaw(int index, std::string_view bytes);
  // The field's bytes in the current record for changing in place (its length of them);
  // nullptr when the record cannot be changed.
  char* ChangeField(int index) { return CanChange() ? Writable() + Field(index).offset : nullptr; }
  // Stores text as the memo of an M field (in new blocks).
  bool WriteMemo(int index, std::string_view text);
  bool AppendBlank();
  bool Delete();
  // Removes deleted records (the table file is rewritten beside and renamed over) and
  // rebuilds every tag. No record is current afterwards.
  bool Pack();

  // --- Index
  // Selects a tag by name (without regard to case); "" selects natural order. False when
  // the table has no such tag or its expression cannot be evaluated.
  bool SelectTag(std::string_view name);
  std::string SelectedTag() const;
  std::vector<std::string> TagNames() const;
  // Creates the tags in the table's ".cdx" (made when missing), replacing tags of the same
  // name, and marks the header as having a structural index. With onlyMissing, tags the
  // index already has are left alone.
  bool AddTags(const std::vector<TagSpec>& tags, bool onlyMissing, std::string& error);
  CdxIndex* Index() { return index_.get(); }

 private:
  struct TagState {
    CdxTag* tag = nullptr;
    std::optional<KeyExpr> expr;  // empty: the expression is beyond us and the tag cannot be kept
  };
  class BufferView;

  Table(Env& env, std::string path, const TableOptions& options);
  bool Init(std::unique_ptr<File> file, std::string& error);
  bool OpenIndex(std::string& error);
  void BindTags(const std::string& selected);

  bool LoadRecord(std::uint32_t recno);
  // The current record; a stored one is copied into record_ before its first change.
  char* Writable() { return dirty_ ? rec_ : StartChange(); }
  char* StartChange();
  bool ReadBlock(std::uint32_t recno);
  bool FlushRecord();
  bool FlushAppends();
  // Cuts the file back to `end` (the counted records) and its end mark; false.
  bool CutBack(std::uint64_t end);
  bool WriteHeader();
  bool Fail();
  bool CanWrite() const { return !readOnly_ && healthy_ && tagsKept_ && (!index_ || index_->Healthy()); }
  bool CanChange() const { return current_ != 0 && CanWrite(); }
  void Touch();

  bool UpdateKeys(bool isNew);
  bool RebuildTags(std::string& error);
  std::optional<std::uint32_t> LiveBeforeDeletedEnd();
  bool CutDeletedEnd(std::uint32_t live);
  std::string KeyOf(const TagState& t, const RecordView& view) const;
  TagState* Selected();
  bool SyncCursor(TagState& t);
  MoveResult Land(std::uint32_t recno);
  MoveResult TagDamaged(const TagState& t);
  MoveResult SkipInTag(TagState& t, std::int32_t count);
  bool KeyStartsWith(const TagState& t, std::string_view key);

  Env& env_;
  std::string path_;
  bool readOnly_;
  bool openIndex_;
  std::shared_ptr<const Clock> clock_;
  std::unique_ptr<File> file_;
  DbfHeader header_;
  std::vector<int> visible_;
  std::vector<FieldDesc> descs_;  // parallel to header_.fields
  std::unordered_map<std::string, int> byName_;  // upper-cased name -> visible index
  // The last names looked up, as the caller spelt them: scans ask for the same few names
  // on every row.
  struct NameHit {
    std::uint64_t a = ~0ull, b = ~0ull;  // the name's key (KeyOfName); ~0 = empty
    int index = -1;
  };
  struct NameKey {
    std::uint64_t a, b;
    std::size_t slot;
  };
  // The name's bytes and length packed into 16 bytes (`name` has 1 to 10 bytes); the
  // length makes the zero padding unambiguous.
  static NameKey KeyOfName(std::string_view name) {
    const char* p = name.data();
    const std::size_t n = name.size();
    std::uint64_t a = 0, b = static_cast<std::uint64_t>(n) << 56;
    std::size_t i = 0;
    if (n >= 8) {
      std::memcpy(&a, p, 8);
      i = 8;
    } else if (n >= 4) {
      std::uint32_t head;
      std::memcpy(&head, p, 4);
      a = head;
      i = 4;
    }
    // Single bytes for the rest: a wider load across the caller's fresh stores would stall.
    for (; i < n; ++i) {
      const std::uint64_t byte = static_cast<unsigned char>(p[i]);
      if (i < 8) {
        a |= byte << (8 * i);
      } else {
        b |= byte << (8 * (i - 8));
      }
    }
    return {a, b, static_cast<std::size_t>((a * 0x9E3779B97F4A7C15ull ^ b * 0xC2B2AE3D27D4EB4Full) >> 58)};
  }
  int LookUpName(std::string_view name, const NameKey& key) const;
  mutable NameHit recent_[64];
  bool tagsKept_ = true;  // every tag's expression is ours, so changes can keep them
  std::string blank_;
  std::unique_ptr<MemoFile> memo_;

  std::uint32_t diskCount_ = 0;     // records in the file, as its header says
  std::uint32_t pendingCount_ = 0;  // appended records not yet written
  std::string pending_;
  std::string cache_;               // a block of records read from the file
  std::uint32_t cacheFirst_ = 0;    // record number of its first record; 0 = empty
  std::uint32_t cacheCount_ = 0;

  std::uint32_t current_ = 0;       // 0 = no current record
  char* rec_ = nullptr;             // the current record: in cache_, pending_ or record_
  std::string record_;              // the current record once it is changed
  std::string original_;            // the current record as stored, for index updates
  bool dirty_ = false;
  bool isNew_ = false;              // appended and not yet in the index
  bool headerDirty_ = false;
  bool eofMissing_ = false;         // the file lacked its 0x1A; the next append puts it back
  bool healthy_ = true;
  std::string lastError_;

  std::unique_ptr<CdxIndex> index_;
  std::vector<TagState> tags_;
  int selected_ = -1;
  bool cursorSynced_ = false;
};

}  // namespace corvanta::dbase
