#pragma once
// Page access to an index file: reads through a small LRU cache, writes through at once.
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "support/dbase/Cdx.h"
#include "support/dbase/CdxNode.h"
#include "support/dbase/Io.h"

namespace corvanta::dbase {

// Owns the open index file. Node offsets are checked here: a page must lie wholly inside
// the file, past the file header, on a 512-byte boundary.
class CdxPager {
 public:
  CdxPager(std::unique_ptr<File> file, bool writable, std::size_t cachePages = 256);

  // Reads one node page; false when the offset is not a page of the file or the read fails.
  bool ReadPage(std::uint32_t offset, CdxPage* page, CdxStats* stats);
  // The decoded node at that offset (kept in the cache with its page, so walks do not
  // decode the upper levels again); nullptr when it cannot be read or is damaged.
  std::shared_ptr<const CdxNode> ReadNode(std::uint32_t offset, const CdxKeyForm& form, CdxStats* stats);
  // Writes one node page; false (and unhealthy from then on) when the write fails. The
  // decoded node, when given, is cached with the page.
  bool WritePage(std::uint32_t offset, const CdxPage& page, std::shared_ptr<const CdxNode> node = nullptr,
                 const CdxKeyForm* form = nullptr);
  // Unpaged bytes (headers), kept apart from the cache.
  bool ReadBytes(std::uint64_t offset, void* buffer, std::size_t n);
  bool WriteBytes(std::uint64_t offset, const void* buffer, std::size_t n);

  // A fresh node page: one freed in this session, or one at the end of the file.
  std::uint32_t AllocatePage();
  // Two adjacent pages for a tag header: freed ones, or at the end of the file.
  std::uint32_t AllocateHeader();
  // Hands a page back for reuse by this session. The file's own free list is left as it is,
  // since its chaining is not documented.
  void FreePage(std::uint32_t offset);

  bool ValidPage(std::uint32_t offset) const;
  std::uint64_t Pages() const { return end_ / kCdxPageSize; }
  // Changes with every write, so cursors know when their copy of a leaf may be stale.
  std::uint64_t Generation() const { return generation_; }
  bool Writable() const { return writable_; }
  bool Healthy() const { return healthy_; }

 private:
  void Grow(std::uint64_t written);
  struct Cached {
    CdxPage page;
    std::shared_ptr<const CdxNode> node;  // decoded with `form`, or null
    CdxKeyForm form;
  };
  using Lru = std::list<std::pair<std::uint32_t, Cached>>;
  Cached* CacheGet(std::uint32_t offset);
  Cached& CachePut(std::uint32_t offset, const CdxPage& page);
  void CacheDrop(std::uint64_t offset, std::size_t n);

  std::unique_ptr<File> file_;
  bool writable_;
  bool healthy_ = true;
  std::uint64_t size_ = 0;  // bytes in the file
  std::uint64_t end_ = 0;   // where the next page is allocated: the size rounded up to pages
  std::uint64_t generation_ = 0;
  std::vector<std::uint32_t> free_;
  std::unordered_set<std::uint32_t> freeSet_;
  std::size_t cachePages_;
  Lru lru_;  // most recent first
  std::unordered_map<std::uint32_t, Lru::iterator> map_;
};

}  // namespace corvanta::dbase
