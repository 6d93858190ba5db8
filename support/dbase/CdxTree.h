#pragma once
// The B-tree of one compact index (a tag, or the tag directory) as stored in the file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/dbase/Cdx.h"
#include "support/dbase/CdxNode.h"
#include "support/dbase/CdxPager.h"

namespace corvanta::dbase {

// A place in a tree: one leaf as it was read, and an entry of it.
struct CdxPosition {
  std::shared_ptr<const CdxNode> leaf;
  std::size_t index = 0;
  std::uint64_t generation = 0;  // the pager's generation when the leaf was read
};

// Entries in key order, then record-number order. Interior entries hold the last entry of
// their child. Every change is written through the pager at once; new pages are written
// before the pages that point to them. Walks check each node they read, bound their depth
// and sibling moves, and fail on damage instead of looping.
class CdxTree {
 public:
  // headerOffset: the tree's 1024-byte header, whose first four bytes hold the root.
  CdxTree(CdxPager& pager, std::uint32_t headerOffset, std::uint32_t root, CdxKeyForm form, CdxStats* stats);

  // Writes a complete tree for entries sorted by (key, recno) without repeats; the root
  // offset, or 0 when a write fails.
  static std::uint32_t Build(CdxPager& pager, const CdxKeyForm& form,
                             const std::vector<std::pair<std::string, std::uint32_t>>& sorted);

  std::uint32_t Root() const { return root_; }
  const CdxKeyForm& Form() const { return form_; }
  void SetForm(const CdxKeyForm& form) { form_ = form; }

  // Adds the entry; true also when it was already there.
  bool Insert(std::string_view key, std::uint32_t recno);
  // Removes the entry; false when it is not there.
  bool Remove(std::string_view key, std::uint32_t recno);

  // "before(e)" must hold for a prefix of the entries in order; Find lands on the first
  // entry for which it does not hold. False when every entry is before, or on damage.
  bool Find(const std::function<bool(const CdxEntry&)>& before, CdxPosition* pos);
  bool First(CdxPosition* pos);
  bool Last(CdxPosition* pos);
  // One entry forward or back; false at the ends or on damage.
  bool Next(CdxPosition* pos);
  bool Prev(CdxPosition* pos);
  bool Stale(const CdxPosition& pos) const { return pos.generation != pager_.Generation(); }

  bool Verify(std::string* error);
  // Verify, also giving every node page of the tree.
  bool Verify(std::string* error, std::vector<std::uint32_t>* pages);
  std::int64_t Count();
  // Frees the tree's nodes for reuse (for a tree being dropped), but only when the whole
  // tree verifies: a damaged tree may point into other trees, so its pages are abandoned.
  // False when nothing was freed.
  bool FreeVerified();

  // Whether a walk since the last ClearDamage() stopped on a node it could not read or
  // that broke the tree's order, rather than at an end of the entries.
  bool Damaged() const { return damaged_; }
  void ClearDamage() { damaged_ = false; }

 private:
  struct Step {
    CdxNode node;
    std::size_t index = 0;
  };
  std::shared_ptr<const CdxNode> Node(std::uint32_t offset);
  // A node at that depth of a walk: null (and the tree marked damaged) when it cannot be
  // read or carries the root mark below the root.
  std::shared_ptr<const CdxNode> WalkNode(std::uint32_t offset, std::size_t depth);
  bool Damage() {
    damaged_ = true;
    return false;
  }
  bool ReadNode(std::uint32_t offset, CdxNode* node);  // a copy to change
  bool WriteNode(const CdxNode& node);
  bool WritePage(const CdxNode& node, const CdxPage& page);
  bool SetRoot(std::uint32_t root);
  bool Descend(const std::function<bool(const CdxEntry&)>& before, bool clampToLast, std::vector<Step>* path);
  bool Edge(bool last, CdxPosition* pos);
  bool StepLeaf(CdxPosition* pos, bool forward);
  bool UpdateMax(std::vector<Step>& path, std::size_t level);
  bool Split(std::vector<Step>& path, std::size_t level);
  bool Rebalance(std::vector<Step>& path);
  bool Unlink(const CdxNode& node);
  bool Underfull(const CdxNode& node) const;

  CdxPager& pager_;
  std::uint32_t headerOffset_;
  std::uint32_t root_;
  CdxKeyForm form_;
  CdxStats* stats_;
  bool damaged_ = false;
};

}  // namespace corvanta::dbase
