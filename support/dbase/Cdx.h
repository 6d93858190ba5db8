#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/dbase/Io.h"
#include "support/dbase/KeyEncode.h"

namespace corvanta::dbase {

class CdxIndex;
class CdxPager;
class CdxTree;
struct CdxPosition;
struct CdxHeader;

// How many index nodes an operation visited and how many of those came from the file
// (the rest from the small page cache).
struct CdxStats {
  std::uint64_t nodeVisits = 0;
  std::uint64_t fileReads = 0;
};

// One named tag of a compound index: a B-tree of (key, record number) entries, in key
// order and, for equal keys, in record-number order, with a cursor over them.
// Every change is written to the file before the call returns. A failed read or write
// fails the call; after a failed write the whole index refuses further changes.
class CdxTag {
 public:
  const std::string& Name() const { return name_; }
  const std::string& Expression() const { return expression_; }
  const std::string& ForExpression() const { return forExpression_; }
  int KeyLength() const { return keyLength_; }
  bool Descending() const { return descending_; }
  bool Unique() const { return unique_; }

  // The type decides the pad byte of trailing-count compression (blank for character
  // keys, NUL otherwise). A tag read from a file is Character until its owner, who
  // compiles the expression, sets the type.
  KeyType Type() const { return type_; }
  void SetKeyType(KeyType type);

  // Adds an entry; the key is exactly KeyLength() bytes. A unique tag keeps only the
  // first entry of a key (adding another is a success that stores nothing).
  // False on a bad key length, record number 0, a read-only or unhealthy index, a damaged
  // tree or a failed write. Adding an entry that is already there is a success.
  bool Insert(std::string_view key, std::uint32_t recno);
  // Removes that entry; false when it is not there or the file fails.
  bool Remove(std::string_view key, std::uint32_t recno);

  // Cursor, in tag order (reversed for a descending tag). Each call returns the record
  // number of the entry it lands on, or 0 when there is none (empty tag, moved past an
  // end, damaged tree); on 0 the cursor is unpositioned and Next()/Prev() also give 0.
  // Changes through Insert/Remove (of any tag of the file) keep the cursor on its entry.
  std::uint32_t First();
  std::uint32_t Last();
  // The first entry in tag order whose key is >= key (<= for a descending tag), comparing
  // only the given bytes, so a shorter key finds the first entry it is a prefix of.
  // *found (when given) tells whether that entry's key starts with the given bytes.
  std::uint32_t Seek(std::string_view key, bool* found);
  std::uint32_t Next();
  std::uint32_t Prev();
  // Positions on exactly that entry; false (unpositioned) when it is not there.
  bool PositionAt(std::string_view key, std::uint32_t recno);
  bool Positioned() const { return positioned_; }
  // The entry the cursor is on ("" and 0 when unpositioned). After the entry was removed
  // they still name it, and Next()/Prev() go on from its place.
  std::string CurrentKey() const { return positioned_ ? currentKey_ : std::string(); }
  std::uint32_t CurrentRecNo() const { return positioned_ ? currentRecNo_ : 0; }

  // Whether the last call (cursor, Insert, Remove) gave 0 or false because the tree is
  // damaged (a node that cannot be read or breaks the order), not because no entry was
  // there. A damaged tag must not pass for a shorter one.
  bool Damaged() const;

  // Walks the whole tree and checks its structure: node kinds, key counts, key order,
  // sibling links and interior bounds. False with a message on the first fault.
  bool Verify(std::string* error);
  // Number of entries (walks every leaf); -1 when the tree is damaged.
  std::int64_t Count();

  // Counters since the tag was opened or the counters were reset.
  const CdxStats& Stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }

  ~CdxTag();
  CdxTag(const CdxTag&) = delete;
  CdxTag& operator=(const CdxTag&) = delete;

 private:
  friend class CdxIndex;
  CdxTag(CdxIndex& index, std::uint32_t headerOffset, const CdxHeader& header, std::string directoryKey);
  std::uint32_t Land(bool ok);
  bool Relocate(bool* exact);
  bool StepPhysical(bool forward);
  bool Writable() const;

  CdxIndex& index_;
  std::uint32_t headerOffset_;
  std::string directoryKey_;  // the name's key bytes as the directory holds them
  std::string name_, expression_, forExpression_;
  int keyLength_ = 0;
  bool descending_ = false, unique_ = false;
  KeyType type_ = KeyType::Character;
  CdxStats stats_;
  std::unique_ptr<CdxTree> tree_;
  std::unique_ptr<CdxPosition> pos_;
  bool positioned_ = false;
  std::string currentKey_;
  std::uint32_t currentRecNo_ = 0;
};

// A FoxPro compound index file (.cdx): a tag directory and the tags it names. Nothing is
// loaded up front but the tag headers; nodes are read from the file as walks need them,
// through a small page cache. Every change is written through before the call returns,
// so other programs may read the file at any time between calls. Closing is destruction.
class CdxIndex {
 public:
  // The index in the file, or nullptr (with a message in *error when given) when it is
  // missing, not a compound index, or its header or tag directory is damaged. Damage
  // deeper in a tag's tree shows later as failed calls of that tag, never as a crash.
  static std::unique_ptr<CdxIndex> Open(Env& env, const std::string& path, bool writable,
                                        std::string* error);
  // A new index file with no tags, replacing any file of that name.
  static std::unique_ptr<CdxIndex> Create(Env& env, const std::string& path, std::string* error);

  ~CdxIndex();
  CdxIndex(const CdxIndex&) = delete;
  CdxIndex& operator=(const CdxIndex&) = delete;

  // Tag names as stored, in directory (name) order.
  std::vector<std::string> TagNames() const;
  // The tag of that name without regard to case; nullptr when absent. The pointer stays
  // valid until that tag is removed or replaced, or the index is destroyed.
  CdxTag* FindTag(std::string_view name);

  // Builds a tag from all its entries at once (any order; sorted here), replacing a tag of
  // the same name. The first time in a session it takes back the pages no tree uses (left
  // by trees dropped in earlier sessions), when every tree of the file verifies. The name is 1..10 letters, digits or underscores, not starting with a
  // digit; it is stored upper-cased. Keys are exactly keyLength bytes (1..240).
  // nullptr with a message on bad arguments or a failed write.
  CdxTag* AddTag(const std::string& name, const std::string& expression, KeyType type,
                 int keyLength, std::vector<std::pair<std::string, std::uint32_t>> entries,
                 std::string* error);
  // Removes the tag and frees its nodes; false when there is no such tag or a write fails.
  bool RemoveTag(std::string_view name);

  bool Writable() const;
  // False once a write failed; from then on every change is refused.
  bool Healthy() const;
  const std::string& Path() const { return path_; }

 private:
  friend class CdxTag;
  CdxIndex();
  bool LoadTags(std::string* error);
  void DropTag(std::size_t i);
  void ReclaimPages();

  std::unique_ptr<CdxPager> pager_;
  std::unique_ptr<CdxTree> directory_;
  std::vector<std::unique_ptr<CdxTag>> tags_;  // in directory order
  std::string path_;
  bool reclaimed_ = false;
};

}  // namespace corvanta::dbase
