// Changing a tree: bulk build, insert with node splits, remove with merges.
#include "support/dbase/CdxTree.h"

#include <algorithm>

#include "support/dbase/CdxHeader.h"

namespace corvanta::dbase {
namespace {

constexpr std::uint16_t kRoot = 1;
constexpr std::uint16_t kLeaf = 2;

bool SameEntry(const CdxEntry& a, const CdxEntry& b) { return a.key == b.key && a.recno == b.recno; }

// Makes the parent's entry for a node: a copy of its last entry with the node's page as child. The
// node must not be empty and must already have its offset.
CdxEntry Bound(const CdxNode& node) {
  CdxEntry e = node.entries.back();
  e.child = node.offset;
  return e;
}

}  // namespace

bool CdxTree::WriteNode(const CdxNode& node) {
  CdxPage page;
  return EncodeNode(node, form_, &page) && pager_.WritePage(node.offset, page);
}

// Stores the offset low byte first: 1536 (0x600) becomes 00 06 00 00. root_ changes only after the
// write has succeeded.
bool CdxTree::SetRoot(std::uint32_t root) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(root), static_cast<std::uint8_t>(root >> 8),
                                 static_cast<std::uint8_t>(root >> 16), static_cast<std::uint8_t>(root >> 24)};
  if (!pager_.WriteBytes(headerOffset_, bytes, 4)) return false;
  root_ = root;
  return true;
}

// Thin means under a third of a page's room, by bytes for leaves and by entry count for interior
// nodes. Rebalance looks for a merge only below this mark.
bool CdxTree::Underfull(const CdxNode& node) const {
  if (node.IsLeaf()) return LeafBytes(node.entries, form_) < kCdxLeafArea / 3;
  return node.entries.size() < InteriorCapacity(form_.length) / 3;
}

// Works bottom up: packs the leaves, writes a level, then forms the level above from the last
// entry of each node, until a level has a single node, the root. Empty input gives one empty leaf
// as root. The tree header is not touched; the caller gets the root offset to store.
std::uint32_t CdxTree::Build(CdxPager& pager, const CdxKeyForm& form,
                             const std::vector<std::pair<std::string, std::uint32_t>>& sorted) {
  std::uint32_t maxRec = 0;
  for (const auto& [key, recno] : sorted) maxRec = std::max(maxRec, recno);
  const unsigned info = LeafInfoBytes(maxRec, form.length);

  // Leaves, filled as far as they go.
  std::vector<CdxNode> level;
  CdxNode node;
  node.attributes = kLeaf;
  std::size_t used = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const std::string* prev = node.entries.empty() ? nullptr : &node.entries.back().key;
    // An entry's cost depends on the key before it in the same leaf, so it is worked out again
    // without a predecessor when the entry opens a new leaf.
    std::size_t bytes = LeafEntryBytes(prev, sorted[i].first, form, info);
    if (prev && used + bytes > kCdxLeafArea) {
      level.push_back(std::move(node));
      node = CdxNode{};
      node.attributes = kLeaf;
      used = 0;
      bytes = LeafEntryBytes(nullptr, sorted[i].first, form, info);
    }
    node.entries.push_back(CdxEntry{sorted[i].first, sorted[i].second, 0});
    used += bytes;
  }
  level.push_back(std::move(node));

  // Each level is written before the one above it, so every page a node names exists.
  for (;;) {
    for (std::size_t i = 0; i < level.size(); ++i) {
      // The whole level gets its offsets before any of it is written, since each node names its
      // right sibling.
      level[i].offset = pager.AllocatePage();
      if (level[i].offset == 0) return 0;
    }
    for (std::size_t i = 0; i < level.size(); ++i) {
      level[i].left = i > 0 ? level[i - 1].offset : kCdxNone;
      level[i].right = i + 1 < level.size() ? level[i + 1].offset : kCdxNone;
      if (level.size() == 1) level[i].attributes |= kRoot;
      CdxPage page;
      if (!EncodeNode(level[i], form, &page) || !pager.WritePage(level[i].offset, page)) return 0;
    }
    if (level.size() == 1) return level[0].offset;
    // The next level up, its nodes filled evenly.
    const std::size_t cap = InteriorCapacity(form.length);
    // Rounds up, and the remainder goes one each to the first parents. If cap were 10, 22 nodes
    // would make 3 parents with 8, 7 and 7 children.
    const std::size_t parents = (level.size() + cap - 1) / cap;
    std::vector<CdxNode> up(parents);
    for (std::size_t p = 0, child = 0; p < parents; ++p) {
      const std::size_t take = level.size() / parents + (p < level.size() % parents ? 1 : 0);
      for (std::size_t k = 0; k < take; ++k, ++child) up[p].entries.push_back(Bound(level[child]));
    }
    level = std::move(up);
  }
}

// Carries a changed last entry upwards from the node at that level, writing each parent it alters.
// It goes on only while the altered entry is the parent's own last one; otherwise the bounds
// further up still hold.
bool CdxTree::UpdateMax(std::vector<Step>& path, std::size_t level) {
  for (std::size_t l = level; l > 0; --l) {
    const CdxNode& child = path[l].node;
    if (child.entries.empty()) return true;
    Step& parent = path[l - 1];
    CdxEntry& e = parent.node.entries[parent.index];
    const CdxEntry& last = child.entries.back();
    if (SameEntry(e, last)) return true;
    e.key = last.key;
    e.recno = last.recno;
    if (!WriteNode(parent.node)) return false;
    if (parent.index + 1 != parent.node.entries.size()) return true;
  }
  return true;
}

// Changes the node copies held in path, then works from the leaf up. A node that fits is written
// and ends the work; one that does not is split, which puts another entry in the parent's copy and
// makes the parent the next to be tested.
bool CdxTree::Insert(std::string_view key, std::uint32_t recno) {
  if (key.size() != static_cast<std::size_t>(form_.length)) return false;
  std::vector<Step> path;
  const auto before = [&](const CdxEntry& e) { return CompareEntry(e.key, e.recno, key, recno) < 0; };
  // Clamping sends an entry beyond all present bounds into the last child; the bounds are raised
  // on the way back up.
  if (!Descend(before, true, &path)) return false;
  Step& leaf = path.back();
  auto& entries = leaf.node.entries;
  if (leaf.index < entries.size() && entries[leaf.index].key == key && entries[leaf.index].recno == recno) return true;
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(leaf.index), CdxEntry{std::string(key), recno, 0});
  for (std::size_t level = path.size(); level-- > 0;) {
    CdxNode& node = path[level].node;
    if (NodeFits(node.IsLeaf(), node.entries, form_)) return WriteNode(node) && UpdateMax(path, level);
    if (!Split(path, level)) return false;
    if (level == 0) return true;
  }
  return true;
}

// Splits an overfull node: the first part moves to a new page on its left, the rest stays
// where it was, so the parent's entry for it keeps pointing right. The parent gains an entry
// and may overflow in turn; an overfull root gets a new root above it.
bool CdxTree::Split(std::vector<Step>& path, std::size_t level) {
  CdxNode& node = path[level].node;
  const bool leaf = node.IsLeaf();
  const std::size_t n = node.entries.size();
  if (n < 2) return false;
  // The cut nearest the middle (by bytes for leaves) at which both parts fit.
  std::size_t mid = n / 2;
  if (leaf) {
    const std::size_t total = LeafBytes(node.entries, form_);
    const unsigned info = LeafInfoBytes(0, form_.length);
    std::size_t acc = 0;
    for (std::size_t i = 0; i < n; ++i) {
      acc += LeafEntryBytes(i ? &node.entries[i - 1].key : nullptr, node.entries[i].key, form_, info);
      // With a total of 400 bytes, the entry that brings acc to 200 or more becomes the last of
      // the left part. The clamp leaves at least one entry on each side.
      if (acc * 2 >= total) {
        mid = std::clamp<std::size_t>(i + 1, 1, n - 1);
        break;
      }
    }
  }
  std::vector<CdxEntry> leftPart, rightPart;
  bool found = false;
  for (std::size_t d = 0; d < n && !found; ++d) {
    // Tries the middle, then cuts further out on both sides: for mid 5 that is 5, 4, 6, 3, 7 and
    // so on. The inner min keeps the unsigned subtraction from wrapping below 0.
    for (const std::size_t cut : {mid - std::min(mid, d), mid + d}) {
      if (cut < 1 || cut >= n) continue;
      leftPart.assign(node.entries.begin(), node.entries.begin() + static_cast<std::ptrdiff_t>(cut));
      rightPart.assign(node.entries.begin() + static_cast<std::ptrdiff_t>(cut), node.entries.end());
      if (NodeFits(leaf, leftPart, form_) && NodeFits(leaf, rightPart, form_)) {
        found = true;
        break;
      }
    }
  }
  if (!found) return false;

  CdxNode a;
  a.offset = pager_.AllocatePage();
  if (a.offset == 0) return false;
  // With two nodes on this level neither can be the root, so both end up without the root bit.
  a.attributes = static_cast<std::uint16_t>(node.attributes & ~kRoot);
  a.left = node.left;
  a.right = node.offset;
  a.entries = std::move(leftPart);
  node.attributes = a.attributes;
  node.left = a.offset;
  node.entries = std::move(rightPart);
  if (!WriteNode(a)) return false;
  if (a.left != kCdxNone) {
    CdxNode neighbour;
    if (!ReadNode(a.left, &neighbour)) return false;
    neighbour.right = a.offset;
    if (!WriteNode(neighbour)) return false;
  }
  if (!WriteNode(node)) return false;

  if (level == 0) {
    CdxNode root;
    root.offset = pager_.AllocatePage();
    if (root.offset == 0) return false;
    root.attributes = kRoot;
    root.entries = {Bound(a), Bound(node)};
    // The header is pointed at the new root only after the root's own page is written.
    return WriteNode(root) && SetRoot(root.offset);
  }
  Step& parent = path[level - 1];
  auto& pe = parent.node.entries;
  // The existing entry takes the new bound of the right part, which kept its page, and the left
  // part's entry goes in just before it.
  pe[parent.index] = Bound(node);
  pe.insert(pe.begin() + static_cast<std::ptrdiff_t>(parent.index), Bound(a));
  return true;
}

bool CdxTree::Remove(std::string_view key, std::uint32_t recno) {
  if (key.size() != static_cast<std::size_t>(form_.length)) return false;
  std::vector<Step> path;
  const auto before = [&](const CdxEntry& e) { return CompareEntry(e.key, e.recno, key, recno) < 0; };
  if (!Descend(before, false, &path)) return false;
  Step& leaf = path.back();
  auto& entries = leaf.node.entries;
  if (leaf.index >= entries.size() || entries[leaf.index].key != key || entries[leaf.index].recno != recno) return false;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(leaf.index));
  return Rebalance(path);
}

// Takes a node out of its level's sibling chain.
bool CdxTree::Unlink(const CdxNode& node) {
  for (const bool toLeft : {true, false}) {
    const std::uint32_t offset = toLeft ? node.left : node.right;
    if (offset == kCdxNone) continue;
    CdxNode neighbour;
    if (!ReadNode(offset, &neighbour)) return false;
    (toLeft ? neighbour.right : neighbour.left) = toLeft ? node.right : node.left;
    if (!WriteNode(neighbour)) return false;
  }
  // Freed last, when neither neighbour names the page any more.
  pager_.FreePage(node.offset);
  return true;
}

// After an entry left the last node of the path: an emptied node is dropped, a thin one is
// merged into a sibling of the same parent when both fit one page, and a root with a single
// child hands the root over to it.
bool CdxTree::Rebalance(std::vector<Step>& path) {
  for (std::size_t level = path.size(); level-- > 0;) {
    CdxNode& node = path[level].node;
    if (level == 0) {
      // A loop, since the child that takes over may itself have a single child. The child is
      // written with its root mark before the header names it.
      while (!node.IsLeaf() && node.entries.size() == 1) {
        CdxNode child;
        if (!ReadNode(node.entries[0].child, &child)) return false;
        child.attributes |= kRoot;
        if (!WriteNode(child) || !SetRoot(child.offset)) return false;
        pager_.FreePage(node.offset);
        node = std::move(child);
      }
      // With the last entry gone the root turns into an empty leaf, the same shape Build gives to
      // empty input.
      if (!node.IsLeaf() && node.entries.empty()) node.attributes = kRoot | kLeaf;
      return WriteNode(node);
    }
    Step& parent = path[level - 1];
    auto& pe = parent.node.entries;
    if (node.entries.empty()) {
      if (!Unlink(node)) return false;
      // Only the parent's copy changes here; the next turn of the loop writes it, or drops or
      // merges it as well.
      pe.erase(pe.begin() + static_cast<std::ptrdiff_t>(parent.index));
      continue;
    }
    if (Underfull(node) && pe.size() > 1) {
      // The pair (left, right) of adjacent children; the merged node keeps the right one's page.
      const bool withRight = parent.index + 1 < pe.size();
      const std::size_t leftIndex = withRight ? parent.index : parent.index - 1;
      CdxNode sibling;
      if (!ReadNode(pe[withRight ? parent.index + 1 : parent.index - 1].child, &sibling)) return false;
      CdxNode& left = withRight ? node : sibling;
      CdxNode& right = withRight ? sibling : node;
      std::vector<CdxEntry> merged = left.entries;
      merged.insert(merged.end(), right.entries.begin(), right.entries.end());
      if (left.IsLeaf() == right.IsLeaf() && NodeFits(right.IsLeaf(), merged, form_)) {
        CdxNode result = right;
        result.entries = std::move(merged);
        result.left = left.left;
        if (!WriteNode(result)) return false;
        if (left.left != kCdxNone) {
          CdxNode neighbour;
          if (!ReadNode(left.left, &neighbour)) return false;
          neighbour.right = result.offset;
          if (!WriteNode(neighbour)) return false;
        }
        pager_.FreePage(left.offset);
        // The right entry is replaced before the left one is erased, because erasing shifts the
        // indexes. With leftIndex 2, entry 3 takes the merged bound and then moves to place 2.
        pe[leftIndex + 1] = Bound(result);
        pe.erase(pe.begin() + static_cast<std::ptrdiff_t>(leftIndex));
        continue;
      }
    }
    // Reached also when a merge did not fit. The removal may have lowered the node's last entry,
    // which UpdateMax then passes up.
    return WriteNode(node) && UpdateMax(path, level);
  }
  return true;
}

}  // namespace corvanta::dbase
