/*
 * Manages the named tags of one index file that share a single pager. A directory tree, whose
 * header is at offset 0, maps each padded tag name to the offset of that tag's header, kept in the
 * entry's record number. Opening walks the directory into tags_, and later changes must keep the
 * directory and tags_ in step. Adding a tag builds its tree, writes its header, updates the
 * directory and then gives up the pages of a replaced tag.
 */
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "support/dbase/Cdx.h"
#include "support/AsciiCase.h"
#include "support/dbase/CdxHeader.h"
#include "support/dbase/CdxTree.h"

namespace corvanta::dbase {
namespace {

constexpr int kTagNameLength = 10;
// The directory's root node directly follows the file header, at 1024, which is where the first
// page allocated in a new file has to land.
constexpr std::uint32_t kDirectoryRoot = kCdxHeaderSize;

const CdxKeyForm kDirectoryForm{kTagNameLength, ' ', true};

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Accepts 1 to 10 letters, digits or underscores, not starting with a digit. Lower case passes
// here because AddTag folds the name to upper case for the directory key.
bool ValidTagName(const std::string& name) {
  if (name.empty() || name.size() > static_cast<std::size_t>(kTagNameLength)) return false;
  // ASCII only, whatever the locale.
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || digit(c) || c == '_';
  });
}

}  // namespace

CdxIndex::CdxIndex() = default;
CdxIndex::~CdxIndex() = default;

bool CdxIndex::Writable() const { return pager_->Writable(); }
bool CdxIndex::Healthy() const { return pager_->Healthy(); }

std::unique_ptr<CdxIndex> CdxIndex::Open(Env& env, const std::string& path, bool writable, std::string* error) {
  auto file = env.Open(path, writable ? Env::Mode::ReadWrite : Env::Mode::Read);
  if (!file) {
    Fail(error, "cannot open " + path);
    return nullptr;
  }
  std::unique_ptr<CdxIndex> index(new CdxIndex());
  index->path_ = path;
  index->pager_ = std::make_unique<CdxPager>(std::move(file), writable);
  std::string why;
  if (!index->LoadTags(&why)) {
    Fail(error, path + ": " + why);
    return nullptr;
  }
  return index;
}

// Fills tags_ from the directory. The entry count is taken first and bounds the walk, so the loop
// ends after count steps even if the sibling links do not.
bool CdxIndex::LoadTags(std::string* error) {
  CdxHeaderBytes bytes;
  CdxHeader header;
  std::string why;
  if (!pager_->ReadBytes(0, bytes.data(), bytes.size())) return Fail(error, "file too short for an index");
  if (!DecodeHeader(bytes, &header, &why)) return Fail(error, "bad file header: " + why);
  if (!(header.options & CdxHeader::Compact)) return Fail(error, "not a compact index");
  CdxKeyForm form = kDirectoryForm;
  // The key length comes from the file and need not be 10; AddTag checks new names against it.
  form.length = header.keyLength;
  directory_ = std::make_unique<CdxTree>(*pager_, 0, header.root, form, nullptr);

  const std::int64_t count = directory_->Count();
  if (count < 0) return Fail(error, "damaged tag directory");
  CdxPosition pos;
  // An empty directory is valid and has no first entry to look for.
  bool ok = count == 0 || directory_->First(&pos);
  for (std::int64_t i = 0; ok && i < count; ++i) {
    if (i > 0 && !directory_->Next(&pos)) return Fail(error, "damaged tag directory");
    const CdxEntry& e = pos.leaf->entries[pos.index];
    CdxHeaderBytes tagBytes;
    CdxHeader tagHeader;
    // Offsets below 1024 would lie inside the file header. The record number is used here as a
    // file offset.
    if (e.recno < kCdxHeaderSize || !pager_->ReadBytes(e.recno, tagBytes.data(), tagBytes.size())) {
      return Fail(error, "tag header outside the file");
    }
    if (!DecodeHeader(tagBytes, &tagHeader, &why)) return Fail(error, "bad tag header: " + why);
    if (!pager_->ValidPage(tagHeader.root)) return Fail(error, "tag root outside the file");
    auto tag = std::unique_ptr<CdxTag>(new CdxTag(*this, e.recno, tagHeader, e.key));
    if (FindTag(tag->Name())) continue;  // a repeated name: the first one counts
    tags_.push_back(std::move(tag));
  }
  return ok || Fail(error, "damaged tag directory");
}

// Writes an empty directory: one node that is both root and leaf (1 + 2 = 3), then the file header
// pointing at it. If a step fails the caller gets null, but the file has already been created.
std::unique_ptr<CdxIndex> CdxIndex::Create(Env& env, const std::string& path, std::string* error) {
  auto file = env.Open(path, Env::Mode::Create);
  if (!file) {
    Fail(error, "cannot create " + path);
    return nullptr;
  }
  std::unique_ptr<CdxIndex> index(new CdxIndex());
  index->path_ = path;
  index->pager_ = std::make_unique<CdxPager>(std::move(file), true);

  CdxHeader header;
  header.root = kDirectoryRoot;
  header.keyLength = kTagNameLength;
  header.options = CdxHeader::Compact | CdxHeader::Compound | CdxHeader::Structural;
  CdxHeaderBytes bytes;
  CdxNode root;
  root.offset = index->pager_->AllocatePage();
  root.attributes = 3;
  CdxPage page;
  if (root.offset != kDirectoryRoot || !EncodeHeader(header, &bytes) || !EncodeNode(root, kDirectoryForm, &page) ||
      !index->pager_->WritePage(root.offset, page) || !index->pager_->WriteBytes(0, bytes.data(), bytes.size())) {
    Fail(error, "cannot write " + path);
    return nullptr;
  }
  index->directory_ = std::make_unique<CdxTree>(*index->pager_, 0, kDirectoryRoot, kDirectoryForm, nullptr);
  return index;
}

std::vector<std::string> CdxIndex::TagNames() const {
  std::vector<std::string> names;
  for (const auto& tag : tags_) names.push_back(tag->Name());
  return names;
}

// Matches without regard to ASCII case. The pointer belongs to tags_ and dies when that tag is
// dropped.
CdxTag* CdxIndex::FindTag(std::string_view name) {
  const std::string wanted = AsciiUpper(name);
  for (const auto& tag : tags_) {
    if (AsciiUpper(tag->Name()) == wanted) return tag.get();
  }
  return nullptr;
}

// Frees the tag's pages and destroys the tag, so pointers to it are dead afterwards and later tags
// move down one index. The caller must have taken the tag out of the directory first.
void CdxIndex::DropTag(std::size_t i) {
  CdxTag& tag = *tags_[i];
  // A damaged tree may reach into other trees; its pages, and its header, are abandoned.
  const auto sharesHeader = [&] {
    for (const auto& other : tags_) {
      const std::uint32_t o = other->headerOffset_;
      // Two headers overlap when each starts before the other ends. With this tag at 4096 and
      // another at 4608, 4608 < 5120 and 4096 < 5632, so they share a page and the header is kept.
      if (other.get() != &tag && o < tag.headerOffset_ + kCdxHeaderSize && tag.headerOffset_ < o + kCdxHeaderSize)
        return true;
    }
    return false;
  };
  if (tag.tree_->FreeVerified() && !sharesHeader()) {
    // A header spans two 512-byte pages, which are freed one by one.
    pager_->FreePage(tag.headerOffset_);
    pager_->FreePage(tag.headerOffset_ + kCdxPageSize);
  }
  tags_.erase(tags_.begin() + static_cast<std::ptrdiff_t>(i));
}

// Pages that no tree reaches are free: dropped trees of earlier sessions, headers of
// replaced tags, another program's free list. Only when every tree verifies is the set of
// used pages known; otherwise nothing is taken back.
void CdxIndex::ReclaimPages() {
  if (reclaimed_ || !pager_->Writable() || !pager_->Healthy()) return;
  // Set before the work starts, so an attempt that gives up is not repeated for this index object.
  reclaimed_ = true;
  std::unordered_set<std::uint32_t> used;
  std::vector<std::uint32_t> pages;
  std::string error;
  // Every directory entry must be a tag we know (a repeated name is not), or its pages
  // would look free.
  if (directory_->Count() != static_cast<std::int64_t>(tags_.size()) || !directory_->Verify(&error, &pages)) return;
  used.insert(pages.begin(), pages.end());
  for (const auto& tag : tags_) {
    if (!tag->tree_->Verify(&error, &pages)) return;
    used.insert(pages.begin(), pages.end());
    used.insert(tag->headerOffset_);
    used.insert(tag->headerOffset_ + kCdxPageSize);
  }
  // Their pages are ours now: the file's own free list (its chaining is not documented)
  // must not hand them out again to another program.
  std::uint8_t freeList[4];
  if (!pager_->ReadBytes(4, freeList, 4)) return;
  const std::uint8_t none[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // The free-list field is at offset 4 of the file header. It must read "none" before any page is
  // freed below, so a failed write ends the attempt with nothing taken back.
  if (std::memcmp(freeList, none, 4) != 0 && !pager_->WriteBytes(4, none, 4)) return;
  // Starts after the file header. The 64-bit counter cannot wrap to zero near the 4 GB limit of
  // 32-bit offsets.
  for (std::uint64_t p = kCdxHeaderSize; p < pager_->Pages() * kCdxPageSize; p += kCdxPageSize) {
    if (!used.count(static_cast<std::uint32_t>(p))) pager_->FreePage(static_cast<std::uint32_t>(p));
  }
}

// Builds a tag from unsorted entries, replacing a tag whose name differs at most in case.
// Arguments are checked before anything is written, and the returned pointer stays owned by the
// index.
CdxTag* CdxIndex::AddTag(const std::string& name, const std::string& expression, KeyType type, int keyLength,
                         std::vector<std::pair<std::string, std::uint32_t>> entries, std::string* error) {
  const auto fail = [&](const std::string& message) -> CdxTag* {
    Fail(error, message);
    return nullptr;
  };
  if (!pager_->Writable() || !pager_->Healthy()) return fail("index " + path_ + " is not writable");
  if (!ValidTagName(name)) return fail("bad tag name \"" + name + "\"");
  if (keyLength < 1 || keyLength > kCdxMaxKeyLength) return fail("key length outside 1..240");
  if (directory_->Form().length < static_cast<int>(name.size())) return fail("tag name too long for this index");
  for (const auto& [key, recno] : entries) {
    if (key.size() != static_cast<std::size_t>(keyLength)) return fail("key of wrong length for tag " + name);
    if (recno == 0) return fail("record number 0 for tag " + name);
  }
  // Has to run before the new header and tree are allocated: no tag refers to them yet, so their
  // pages would look free.
  ReclaimPages();
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return CompareEntry(a.first, a.second, b.first, b.second) < 0;
  });
  // Sorting has put equal pairs side by side. ("AB", 7), ("AB", 7), ("AB", 9) becomes two entries,
  // since one key may belong to several records.
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());

  CdxHeader header;
  header.keyLength = keyLength;
  header.expression = expression;
  CdxHeaderBytes bytes;
  // A trial encoding while root is still 0, so an expression that does not fit the pool is refused
  // before any page is allocated.
  if (expression.empty() || !EncodeHeader(header, &bytes)) return fail("bad key expression for tag " + name);
  const std::uint32_t headerOffset = pager_->AllocateHeader();
  const CdxKeyForm form{keyLength, KeyEncode::PadByte(type), type == KeyType::Character};
  // Zero stands for failure in both offsets; it can never be a real tag header or node because the
  // file header is there.
  header.root = headerOffset ? CdxTree::Build(*pager_, form, entries) : 0;
  if (header.root == 0 || !EncodeHeader(header, &bytes) ||
      !pager_->WriteBytes(headerOffset, bytes.data(), bytes.size())) {
    return fail("cannot write tag " + name + " to " + path_);
  }

  // The directory names the new tag before the old one's pages are given up.
  std::string dirKey = AsciiUpper(name);
  // With a directory key length of 10, "Name" becomes "NAME" and six blanks. The earlier length
  // check ensures that this pads and never cuts.
  dirKey.resize(static_cast<std::size_t>(directory_->Form().length), ' ');
  CdxTag* old = FindTag(name);
  // The old entry is looked up by the tag's own key and header offset, since its spelling in the
  // file may differ in case from dirKey.
  if (old && !directory_->Remove(old->directoryKey_, old->headerOffset_)) return fail("cannot update the tag directory");
  if (!directory_->Insert(dirKey, headerOffset)) return fail("cannot update the tag directory");
  if (old) {
    for (std::size_t i = 0; i < tags_.size(); ++i) {
      if (tags_[i].get() == old) DropTag(i);
    }
  }
  auto tag = std::unique_ptr<CdxTag>(new CdxTag(*this, headerOffset, header, dirKey));
  tag->SetKeyType(type);
  CdxTag* result = tag.get();
  tags_.push_back(std::move(tag));
  // Restores directory key order. Sorting moves the owning pointers and not the tags, so result
  // stays valid.
  std::sort(tags_.begin(), tags_.end(), [](const auto& a, const auto& b) { return a->directoryKey_ < b->directoryKey_; });
  return result;
}

// Returns false for an unknown name or an unwritable index. The directory entry goes first, so the
// directory never names a tag whose pages have been freed.
bool CdxIndex::RemoveTag(std::string_view name) {
  CdxTag* tag = FindTag(name);
  if (!tag || !pager_->Writable() || !pager_->Healthy()) return false;
  if (!directory_->Remove(tag->directoryKey_, tag->headerOffset_)) return false;
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    if (tags_[i].get() == tag) {
      DropTag(i);
      // DropTag has shortened tags_, and the tag pointer is dead, so the search must stop here.
      break;
    }
  }
  return true;
}

}  // namespace corvanta::dbase
