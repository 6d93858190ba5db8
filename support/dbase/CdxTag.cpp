/*
 * Presents one tag of an index as a cursor over entries in the tag's own order. The tree is stored
 * ascending, so a descending tag swaps first with last and next with previous. Cursor moves end in
 * Land, which copies the entry's key and record number; when a later write makes the held leaf
 * stale, a step finds its place again from that copy. A record number of 0 stands for no entry.
 * Moves, inserts and removals first clear the tree's damage mark, so Damaged tells about the
 * latest of them.
 */
#include <algorithm>

#include "support/dbase/Cdx.h"
#include "support/dbase/CdxHeader.h"
#include "support/dbase/CdxTree.h"

namespace corvanta::dbase {
namespace {

CdxKeyForm FormFor(KeyType type, int length) {
  CdxKeyForm form;
  form.length = length;
  form.pad = KeyEncode::PadByte(type);
  form.trimTrail = type == KeyType::Character;
  return form;
}

std::string TrimName(std::string_view key) {
  while (!key.empty() && (key.back() == ' ' || key.back() == '\0')) key.remove_suffix(1);
  return std::string(key);
}

// Compares the entry's key with the leading bytes of a seek key.
int ComparePrefix(const std::string& entryKey, std::string_view key) {
  // Only as many bytes as the key has are compared: an entry SMITH equals the key SMI, and an
  // empty key equals every entry.
  return std::string_view(entryKey).substr(0, key.size()).compare(key);
}

}  // namespace

// The tree starts with the character form until SetKeyType sets another. name_ is built from the
// member because the parameter has been moved from, so directoryKey_ has to be declared before
// name_. The tree refers to the index's pager and is handed the address of stats_, so both must
// outlive its use.
CdxTag::CdxTag(CdxIndex& index, std::uint32_t headerOffset, const CdxHeader& header, std::string directoryKey)
    : index_(index),
      headerOffset_(headerOffset),
      directoryKey_(std::move(directoryKey)),
      name_(TrimName(directoryKey_)),
      expression_(header.expression),
      forExpression_(header.forExpression),
      keyLength_(header.keyLength),
      descending_(header.descending),
      unique_((header.options & CdxHeader::Unique) != 0),
      tree_(std::make_unique<CdxTree>(*index.pager_, headerOffset, header.root,
                                      FormFor(KeyType::Character, header.keyLength), &stats_)),
      pos_(std::make_unique<CdxPosition>()) {}

CdxTag::~CdxTag() = default;

void CdxTag::SetKeyType(KeyType type) {
  type_ = type;
  tree_->SetForm(FormFor(type, keyLength_));
  // The held leaf was decoded under the old form, so the cursor has to be placed anew.
  positioned_ = false;
}

bool CdxTag::Writable() const { return index_.pager_->Writable() && index_.pager_->Healthy(); }

bool CdxTag::Damaged() const { return tree_->Damaged(); }

bool CdxTag::Insert(std::string_view key, std::uint32_t recno) {
  tree_->ClearDamage();
  if (!Writable() || key.size() != static_cast<std::size_t>(keyLength_) || recno == 0) return false;
  if (unique_) {
    CdxPosition pos;
    const auto before = [&](const CdxEntry& e) { return std::string_view(e.key) < key; };
    // A unique tag keeps the entry it has for a key; a second record with that key reports success
    // without being added.
    if (tree_->Find(before, &pos) && pos.leaf->entries[pos.index].key == key) return true;
  }
  return tree_->Insert(key, recno);
}

bool CdxTag::Remove(std::string_view key, std::uint32_t recno) {
  tree_->ClearDamage();
  if (!Writable() || key.size() != static_cast<std::size_t>(keyLength_)) return false;
  return tree_->Remove(key, recno);
}

std::uint32_t CdxTag::Land(bool ok) {
  positioned_ = ok && pos_->index < pos_->leaf->entries.size();
  if (!positioned_) return 0;
  const CdxEntry& e = pos_->leaf->entries[pos_->index];
  currentKey_ = e.key;
  currentRecNo_ = e.recno;
  return e.recno;
}

std::uint32_t CdxTag::First() {
  tree_->ClearDamage();
  return Land(descending_ ? tree_->Last(pos_.get()) : tree_->First(pos_.get()));
}
std::uint32_t CdxTag::Last() {
  tree_->ClearDamage();
  return Land(descending_ ? tree_->First(pos_.get()) : tree_->Last(pos_.get()));
}

// Descending example: with keys A, C, E and a seek for D, Find lands on E, the first above D, and
// Prev steps to C, the next key in descending order; *found stays false.
std::uint32_t CdxTag::Seek(std::string_view key, bool* found) {
  if (found) *found = false;
  tree_->ClearDamage();
  key = key.substr(0, static_cast<std::size_t>(keyLength_));
  bool ok;
  if (!descending_) {
    ok = tree_->Find([&](const CdxEntry& e) { return ComparePrefix(e.key, key) < 0; }, pos_.get());
  } else {
    // The first in descending order is the last, physically, whose prefix is <= key.
    ok = tree_->Find([&](const CdxEntry& e) { return ComparePrefix(e.key, key) <= 0; }, pos_.get())
             ? tree_->Prev(pos_.get())
             : tree_->Last(pos_.get());
    ok = ok && ComparePrefix(pos_->leaf->entries[pos_->index].key, key) <= 0;
  }
  const std::uint32_t recno = Land(ok);
  if (found && positioned_) *found = ComparePrefix(currentKey_, key) == 0;
  return recno;
}

// Demands the exact pair; if the tree has only a later entry, the cursor is left without a
// position.
bool CdxTag::PositionAt(std::string_view key, std::uint32_t recno) {
  tree_->ClearDamage();
  const auto before = [&](const CdxEntry& e) { return CompareEntry(e.key, e.recno, key, recno) < 0; };
  const bool ok = tree_->Find(before, pos_.get()) && pos_->leaf->entries[pos_->index].key == key &&
                  pos_->leaf->entries[pos_->index].recno == recno;
  return Land(ok) != 0;
}

// Finds the cursor's entry again after the file changed: *exact when it is still there,
// otherwise the position is on the entry after it. False when no entry follows.
bool CdxTag::Relocate(bool* exact) {
  *exact = false;
  const auto before = [&](const CdxEntry& e) {
    return CompareEntry(e.key, e.recno, currentKey_, currentRecNo_) < 0;
  };
  if (!tree_->Find(before, pos_.get())) return false;
  const CdxEntry& e = pos_->leaf->entries[pos_->index];
  *exact = e.key == currentKey_ && e.recno == currentRecNo_;
  return true;
}

bool CdxTag::StepPhysical(bool forward) {
  if (!tree_->Stale(*pos_)) return forward ? tree_->Next(pos_.get()) : tree_->Prev(pos_.get());
  bool exact = false;
  const bool after = Relocate(&exact);
  // If the old entry is gone, Relocate already stands on its successor, so stepping again would
  // skip one.
  if (forward) return after && (!exact || tree_->Next(pos_.get()));
  // Going back, the wanted entry is the one before the relocated place, whether or not the old
  // entry is still there.
  return after ? tree_->Prev(pos_.get()) : tree_->Last(pos_.get());
}

std::uint32_t CdxTag::Next() {
  tree_->ClearDamage();
  // Running off an end clears positioned_, so further steps return 0 until the cursor is placed
  // again.
  if (!positioned_) return 0;
  return Land(StepPhysical(!descending_));
}

std::uint32_t CdxTag::Prev() {
  tree_->ClearDamage();
  if (!positioned_) return 0;
  return Land(StepPhysical(descending_));
}

bool CdxTag::Verify(std::string* error) { return tree_->Verify(error); }
std::int64_t CdxTag::Count() { return tree_->Count(); }

}  // namespace corvanta::dbase
