/*
 * Serves an index file in 512-byte pages, keeping recent pages and their decoded nodes in an LRU
 * list, with a map from offset to list entry. Reads fill the cache; writes drop the pages they
 * touch, go to the file and move the known size and the allocation end forward. A failed write
 * turns healthy_ off for good, after which both write methods refuse. Allocation only reserves an
 * offset; the file grows when that page is written.
 */
#include "support/dbase/CdxPager.h"

#include <algorithm>

#include "support/dbase/CdxHeader.h"

namespace corvanta::dbase {

CdxPager::CdxPager(std::unique_ptr<File> file, bool writable, std::size_t cachePages)
    : file_(std::move(file)), writable_(writable), cachePages_(std::max<std::size_t>(cachePages, 4)) {
  const std::int64_t size = file_->Size();
  if (size > 0) size_ = static_cast<std::uint64_t>(size);
  // Rounds up to a page boundary: a size of 1300 gives (1300 + 511) / 512 * 512 = 1536.
  end_ = (size_ + kCdxPageSize - 1) / kCdxPageSize * kCdxPageSize;
}

bool CdxPager::ValidPage(std::uint32_t offset) const {
  return offset >= kCdxHeaderSize && offset % kCdxPageSize == 0 && offset != kCdxNone &&
         std::uint64_t{offset} < size_;
}

bool CdxPager::ReadPage(std::uint32_t offset, CdxPage* page, CdxStats* stats) {
  if (stats) ++stats->nodeVisits;
  if (!ValidPage(offset)) return false;
  if (Cached* c = CacheGet(offset)) {
    *page = c->page;
    return true;
  }
  if (stats) ++stats->fileReads;
  page->fill(0);
  // The last page of a file that does not end on a page boundary is read short.
  const std::size_t avail = static_cast<std::size_t>(std::min<std::uint64_t>(kCdxPageSize, size_ - offset));
  // With a size of 1300 the page at 1024 has 276 bytes to read; the rest stays zero from the fill
  // above.
  if (!file_->ReadAt(offset, page->data(), avail)) return false;
  CachePut(offset, *page);
  return true;
}

std::shared_ptr<const CdxNode> CdxPager::ReadNode(std::uint32_t offset, const CdxKeyForm& form, CdxStats* stats) {
  // A page may decode differently under another key length or padding, so a cached node counts
  // only for the form it was decoded with.
  const auto sameForm = [&](const CdxKeyForm& f) {
    return f.length == form.length && f.pad == form.pad && f.trimTrail == form.trimTrail;
  };
  if (Cached* c = ValidPage(offset) ? CacheGet(offset) : nullptr; c && c->node && sameForm(c->form)) {
    if (stats) ++stats->nodeVisits;
    return c->node;
  }
  CdxPage page;
  if (!ReadPage(offset, &page, stats)) return nullptr;
  auto node = std::make_shared<CdxNode>();
  if (!DecodeNode(page, form, node.get(), nullptr)) return nullptr;
  node->offset = offset;
  if (Cached* c = CacheGet(offset)) {
    c->node = node;
    c->form = form;
  }
  return node;
}

bool CdxPager::WritePage(std::uint32_t offset, const CdxPage& page, std::shared_ptr<const CdxNode> node,
                         const CdxKeyForm* form) {
  // ValidPage is not used here because a newly allocated page may still lie beyond the end of the
  // file.
  if (!writable_ || !healthy_ || offset < kCdxHeaderSize || offset % kCdxPageSize != 0) return false;
  ++generation_;
  // Dropped before the write, so a failed write leaves no old copy to be served from the cache.
  CacheDrop(offset, kCdxPageSize);
  if (!file_->WriteAt(offset, page.data(), page.size())) {
    healthy_ = false;
    return false;
  }
  Grow(std::uint64_t{offset} + kCdxPageSize);
  Cached& c = CachePut(offset, page);
  if (node && form) {
    c.node = std::move(node);
    c.form = *form;
  }
  return true;
}

bool CdxPager::ReadBytes(std::uint64_t offset, void* buffer, std::size_t n) {
  // Subtracting after the first test avoids the overflow that offset + n could give.
  if (offset > size_ || n > size_ - offset) return false;
  return file_->ReadAt(offset, buffer, n);
}

bool CdxPager::WriteBytes(std::uint64_t offset, const void* buffer, std::size_t n) {
  if (!writable_ || !healthy_) return false;
  ++generation_;
  CacheDrop(offset, n);
  if (!file_->WriteAt(offset, buffer, n)) {
    healthy_ = false;
    return false;
  }
  Grow(offset + n);
  return true;
}

std::uint32_t CdxPager::AllocatePage() {
  if (!free_.empty()) {
    const std::uint32_t offset = free_.back();
    free_.pop_back();
    freeSet_.erase(offset);
    return offset;
  }
  // Zero can mean failure because no node page lies inside the file header.
  if (end_ + kCdxPageSize >= kCdxNone) return 0;
  const std::uint32_t offset = static_cast<std::uint32_t>(std::max<std::uint64_t>(end_, kCdxHeaderSize));
  end_ = std::uint64_t{offset} + kCdxPageSize;
  return offset;
}

std::uint32_t CdxPager::AllocateHeader() {
  // Two adjacent freed pages serve as well as two new ones.
  for (const std::uint32_t offset : free_) {
    if (!freeSet_.count(offset + kCdxPageSize)) continue;
    for (const std::uint32_t taken : {offset, offset + kCdxPageSize}) {
      freeSet_.erase(taken);
      free_.erase(std::find(free_.begin(), free_.end(), taken));
    }
    // Returning at once matters: the erases have invalidated the loop over free_.
    return offset;
  }
  if (end_ + kCdxHeaderSize >= kCdxNone) return 0;
  const std::uint32_t offset = static_cast<std::uint32_t>(std::max<std::uint64_t>(end_, kCdxHeaderSize));
  end_ = std::uint64_t{offset} + kCdxHeaderSize;
  return offset;
}

void CdxPager::FreePage(std::uint32_t offset) {
  // The set refuses a page freed twice, which would otherwise be handed out to two owners.
  if (ValidPage(offset) && freeSet_.insert(offset).second) free_.push_back(offset);
}

void CdxPager::Grow(std::uint64_t written) {
  size_ = std::max(size_, written);
  end_ = std::max(end_, (size_ + kCdxPageSize - 1) / kCdxPageSize * kCdxPageSize);
}

CdxPager::Cached* CdxPager::CacheGet(std::uint32_t offset) {
  const auto it = map_.find(offset);
  if (it == map_.end()) return nullptr;
  // Splicing keeps list iterators valid, so the map needs no update.
  lru_.splice(lru_.begin(), lru_, it->second);
  return &it->second->second;
}

CdxPager::Cached& CdxPager::CachePut(std::uint32_t offset, const CdxPage& page) {
  CacheDrop(offset, kCdxPageSize);
  lru_.emplace_front(offset, Cached{page, nullptr, {}});
  map_[offset] = lru_.begin();
  // The limit is at least 4, so the entry just added survives and the returned reference stays
  // good.
  while (lru_.size() > cachePages_) {
    map_.erase(lru_.back().first);
    lru_.pop_back();
  }
  return lru_.front().second;
}

void CdxPager::CacheDrop(std::uint64_t offset, std::size_t n) {
  // A write may start inside a page: 4 bytes at offset 1540 drop the page at 1536.
  const std::uint64_t first = offset / kCdxPageSize * kCdxPageSize;
  for (std::uint64_t p = first; p < offset + n; p += kCdxPageSize) {
    if (p >= kCdxNone) break;
    if (auto it = map_.find(static_cast<std::uint32_t>(p)); it != map_.end()) {
      lru_.erase(it->second);
      map_.erase(it);
    }
  }
}

}  // namespace corvanta::dbase
