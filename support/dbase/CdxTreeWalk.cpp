// Reading a tree: descent, cursor steps, and the structure check.
#include <algorithm>
#include <unordered_set>

#include "support/dbase/CdxTree.h"

namespace corvanta::dbase {
namespace {

// Bounds each descent, so child pointers that form a loop end as damage and not in an endless
// walk.
constexpr std::size_t kMaxDepth = 64;

// Keeps the first message: a string that already has text is left alone. The result is always
// false, so callers can return it directly.
bool Fail(std::string* error, const std::string& message) {
  if (error && error->empty()) *error = message;
  return false;
}

}  // namespace

CdxTree::CdxTree(CdxPager& pager, std::uint32_t headerOffset, std::uint32_t root, CdxKeyForm form, CdxStats* stats)
    : pager_(pager), headerOffset_(headerOffset), root_(root), form_(form), stats_(stats) {}

std::shared_ptr<const CdxNode> CdxTree::Node(std::uint32_t offset) { return pager_.ReadNode(offset, form_, stats_); }

// Hands out a private copy, because the shared node may also sit in the cache and in cursors and
// must not change there.
bool CdxTree::ReadNode(std::uint32_t offset, CdxNode* node) {
  const auto shared = Node(offset);
  if (!shared) return Damage();
  *node = *shared;
  return true;
}

std::shared_ptr<const CdxNode> CdxTree::WalkNode(std::uint32_t offset, std::size_t depth) {
  auto node = Node(offset);
  // Only the root carries the root mark: a child pointer bent onto another tree's root
  // (the tag directory's, say) shows here.
  if (!node || (depth > 0 && node->IsRoot())) {
    damaged_ = true;
    return nullptr;
  }
  return node;
}

namespace {

// The first entry for which `before` does not hold (entries are in order, so it holds for
// a prefix of them).
std::size_t FirstNotBefore(const CdxNode& node, const std::function<bool(const CdxEntry&)>& before) {
  const auto it = std::partition_point(node.entries.begin(), node.entries.end(), before);
  return static_cast<std::size_t>(it - node.entries.begin());
}

}  // namespace

// Fills path from root to leaf with node copies and the index taken in each, for Insert and Remove
// to work on. The leaf's index may equal its entry count, which is the place to append. With
// clampToLast a search past an interior node's last entry goes on into its last child.
bool CdxTree::Descend(const std::function<bool(const CdxEntry&)>& before, bool clampToLast, std::vector<Step>* path) {
  path->clear();
  std::uint32_t offset = root_;
  for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
    Step step;
    const auto node = WalkNode(offset, depth);
    if (!node) return false;
    // A change is written only into a node whose entries lie between its parent's bounds:
    // a child pointer bent onto another tree's node is damage, not a place to write.
    if (depth > 0 && !node->entries.empty()) {
      const Step& parent = path->back();
      const CdxEntry& upper = parent.node.entries[parent.index];
      const CdxEntry& last = node->entries.back();
      // A child's last entry may equal its upper bound, but its first must lie strictly above the
      // bound of the child before. With bounds 10 and 20, the second child may hold 11 to 20.
      if (CompareEntry(last.key, last.recno, upper.key, upper.recno) > 0) return Damage();
      if (parent.index > 0) {
        const CdxEntry& lower = parent.node.entries[parent.index - 1];
        const CdxEntry& first = node->entries.front();
        if (CompareEntry(first.key, first.recno, lower.key, lower.recno) <= 0) return Damage();
      }
    }
    step.node = *node;
    std::size_t i = FirstNotBefore(step.node, before);
    if (step.node.IsLeaf()) {
      step.index = i;
      path->push_back(std::move(step));
      return true;
    }
    if (i == step.node.entries.size()) {
      if (!clampToLast) return depth > 0 ? Damage() : false;  // below the root the parent's bound promised one
      i = step.node.entries.size() - 1;
    }
    step.index = i;
    offset = step.node.entries[i].child;
    path->push_back(std::move(step));
  }
  return Damage();
}

// Descends without keeping a path or comparing nodes with their parents' bounds, so its result
// serves reading and not changes. The leaf goes into *pos as soon as one is reached, even if the
// result is then false.
bool CdxTree::Find(const std::function<bool(const CdxEntry&)>& before, CdxPosition* pos) {
  std::uint32_t offset = root_;
  for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
    auto node = WalkNode(offset, depth);
    if (!node) return false;
    const std::size_t i = FirstNotBefore(*node, before);
    if (!node->IsLeaf()) {
      if (i == node->entries.size()) return depth > 0 ? Damage() : false;
      offset = node->entries[i].child;
      continue;
    }
    pos->leaf = std::move(node);
    pos->generation = pager_.Generation();
    if (i < pos->leaf->entries.size()) {
      pos->index = i;
      return true;
    }
    // Only a damaged or foreign interior bound leads past a leaf's end; the entry sought is
    // then the first of the next leaf.
    if (pos->leaf->entries.empty()) return StepLeaf(pos, true);
    // Standing on the last entry makes Next cross to the sibling and check that its entries lie
    // further on.
    pos->index = pos->leaf->entries.size() - 1;
    return Next(pos) && !before(pos->leaf->entries[pos->index]);
  }
  return Damage();
}

bool CdxTree::Edge(bool last, CdxPosition* pos) {
  std::uint32_t offset = root_;
  for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
    auto node = WalkNode(offset, depth);
    if (!node) return false;
    if (node->IsLeaf()) {
      pos->leaf = std::move(node);
      pos->generation = pager_.Generation();
      // An empty leaf has no edge entry, so the walk moves inward: right for the first, left for
      // the last. An empty root leaf without siblings gives false with no damage marked.
      if (pos->leaf->entries.empty()) return StepLeaf(pos, !last);
      pos->index = last ? pos->leaf->entries.size() - 1 : 0;
      return true;
    }
    offset = last ? node->entries.back().child : node->entries.front().child;
  }
  return Damage();
}

bool CdxTree::First(CdxPosition* pos) { return Edge(false, pos); }
bool CdxTree::Last(CdxPosition* pos) { return Edge(true, pos); }

// Moves to the nearest leaf with entries in that direction. False without the damage mark means
// the end of the chain, and on false *pos is left as it was.
bool CdxTree::StepLeaf(CdxPosition* pos, bool forward) {
  if (!pos->leaf) return false;
  // The entry we leave from, to prove that the walk moves strictly on (no sibling cycles).
  const bool haveFrom = pos->index < pos->leaf->entries.size();
  const CdxEntry from = haveFrom ? pos->leaf->entries[pos->index] : CdxEntry{};
  std::uint32_t offset = forward ? pos->leaf->right : pos->leaf->left;
  // A chain cannot have more leaves than the file has pages, so a longer walk must be a cycle.
  // This also catches one made of empty leaves, which offer no entry to compare.
  const std::uint64_t limit = pager_.Pages();
  for (std::uint64_t moves = 0; moves <= limit; ++moves) {
    if (offset == kCdxNone) return false;
    // Any depth above 0 would do; it makes a sibling that carries the root mark count as damage.
    auto node = WalkNode(offset, 1);
    if (!node || !node->IsLeaf()) return Damage();
    if (!node->entries.empty()) {
      const CdxEntry& e = forward ? node->entries.front() : node->entries.back();
      if (haveFrom) {
        const int c = CompareEntry(e.key, e.recno, from.key, from.recno);
        if (forward ? c <= 0 : c >= 0) return Damage();
      }
      pos->index = forward ? 0 : node->entries.size() - 1;
      pos->leaf = std::move(node);
      pos->generation = pager_.Generation();
      return true;
    }
    offset = forward ? node->right : node->left;
  }
  return Damage();
}

bool CdxTree::Next(CdxPosition* pos) {
  if (!pos->leaf) return false;
  if (pos->index + 1 < pos->leaf->entries.size()) {
    ++pos->index;
    return true;
  }
  return StepLeaf(pos, true);
}

bool CdxTree::Prev(CdxPosition* pos) {
  if (!pos->leaf) return false;
  if (pos->index > 0 && pos->index < pos->leaf->entries.size()) {
    --pos->index;
    return true;
  }
  return StepLeaf(pos, false);
}

// Adds up whole leaves along the sibling chain: leaves of 3, 5 and 2 entries give 10. Damage gives
// -1, while an empty root leaf, on which First fails too, gives 0.
std::int64_t CdxTree::Count() {
  CdxPosition pos;
  if (!First(&pos)) {
    const auto root = Node(root_);
    return root && root->IsLeaf() && root->entries.empty() ? 0 : -1;
  }
  std::int64_t n = 0;
  for (;;) {
    n += static_cast<std::int64_t>(pos.leaf->entries.size());
    // Set to the last entry so that StepLeaf compares the next leaf with it.
    pos.index = pos.leaf->entries.size() - 1;
    // Tested first because StepLeaf returns false both at the end and on damage.
    if (pos.leaf->right == kCdxNone) return n;
    if (!StepLeaf(&pos, true)) return -1;
  }
}

bool CdxTree::Verify(std::string* error) { return Verify(error, nullptr); }

// Goes depth first from left to right, so leaf entries come up in key order and the nodes of a
// level in sibling order. One remembered entry and one record per level are then enough to check
// order and links across the whole tree. It stops at the first fault.
bool CdxTree::Verify(std::string* error, std::vector<std::uint32_t>* pages) {
  struct Level {
    std::uint32_t prev = kCdxNone;       // the node before, at this depth
    std::uint32_t prevRight = kCdxNone;  // what it named as its right sibling
  };
  std::vector<Level> levels;
  std::unordered_set<std::uint32_t> seen;
  std::size_t leafDepth = 0;
  bool haveLeaf = false, haveLast = false;
  CdxEntry last;

  // Returns the node's last entry through *max.
  std::function<bool(std::uint32_t, std::size_t, CdxEntry*)> check =
      [&](std::uint32_t offset, std::size_t depth, CdxEntry* max) -> bool {
    const std::string at = " (node at " + std::to_string(offset) + ")";
    if (depth >= kMaxDepth) return Fail(error, "tree too deep" + at);
    if (!seen.insert(offset).second) return Fail(error, "node reached twice" + at);
    CdxPage page;
    if (!pager_.ReadPage(offset, &page, stats_)) return Fail(error, "node outside the file" + at);
    CdxNode node;
    std::string why;
    // Decoded here and not through ReadNode, to get the reason for a failure into the message.
    if (!DecodeNode(page, form_, &node, &why)) return Fail(error, why + at);
    if (node.IsRoot() != (depth == 0)) return Fail(error, "root flag wrong" + at);
    if (levels.size() <= depth) levels.resize(depth + 1);
    // The recursive calls below may resize levels and move its elements, so this reference must
    // not be used after them.
    Level& level = levels[depth];
    // The first node of a level must have no left sibling; each later one must name the node
    // before it and be named by it.
    if (node.left != level.prev || (level.prev != kCdxNone && level.prevRight != offset)) {
      return Fail(error, "sibling links broken" + at);
    }
    level.prev = offset;
    level.prevRight = node.right;
    if (node.entries.empty() && depth != 0) return Fail(error, "empty node below the root" + at);
    if (node.IsLeaf()) {
      if (haveLeaf && leafDepth != depth) return Fail(error, "leaves at different depths" + at);
      haveLeaf = true;
      leafDepth = depth;
      for (const CdxEntry& e : node.entries) {
        // Equal entries fail too, so a repeated pair of key and record number is caught.
        if (haveLast && CompareEntry(last.key, last.recno, e.key, e.recno) >= 0) {
          return Fail(error, "entries out of order across nodes" + at);
        }
        last = e;
        haveLast = true;
      }
    } else {
      for (const CdxEntry& e : node.entries) {
        CdxEntry childMax;
        if (!check(e.child, depth + 1, &childMax)) return false;
        if (childMax.key != e.key || childMax.recno != e.recno) {
          return Fail(error, "interior key is not its child's last key" + at);
        }
      }
    }
    if (!node.entries.empty()) *max = node.entries.back();
    return true;
  };
  CdxEntry max;
  if (!check(root_, 0, &max)) return false;
  // A right link is compared above only when another node of its level follows, so the last link
  // of each level is checked here.
  for (const Level& level : levels) {
    if (level.prevRight != kCdxNone) return Fail(error, "last node of a level has a right sibling");
  }
  if (pages) pages->assign(seen.begin(), seen.end());
  return true;
}

bool CdxTree::FreeVerified() {
  std::vector<std::uint32_t> pages;
  std::string error;
  if (!Verify(&error, &pages)) return false;
  // The pages were all gathered before the first is freed. They are the tree's nodes only; its
  // header is not among them.
  for (const std::uint32_t offset : pages) pager_.FreePage(offset);
  return true;
}

}  // namespace corvanta::dbase
