/*
 * Keeps files as shared strings in a map from path to bytes. Open hands out a MemFile that shares
 * the string, so handles on the same path see each other's writes, and a removed or renamed file
 * stays usable through a handle already open.
 */
#include "MemEnv.h"

#include <cstring>

namespace corvanta::fuzz {
namespace {

// One file's bytes, shared with the env so they outlive the handle.
class MemFile : public dbase::File {
 public:
  MemFile(std::shared_ptr<std::string> data, bool writable) : data_(std::move(data)), writable_(writable) {}
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    // Subtracting instead of adding offset and n keeps a huge offset from wrapping round. A read
    // that would pass the end fails whole and copies nothing.
    if (offset > data_->size() || n > data_->size() - offset) return false;
    std::memcpy(buffer, data_->data() + offset, n);
    return true;
  }
  bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
    if (!writable_ || offset + n > (64u << 20)) return false;
    // A write past the end fills the gap with zero bytes.
    if (data_->size() < offset + n) data_->resize(offset + n, '\0');
    std::memcpy(data_->data() + offset, buffer, n);
    return true;
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(data_->size()); }
  bool Truncate(std::uint64_t size) override {
    if (!writable_ || size > (64u << 20)) return false;
    data_->resize(size, '\0');
    return true;
  }

 private:
  std::shared_ptr<std::string> data_;
  bool writable_;
};

}  // namespace

std::unique_ptr<dbase::File> MemEnv::Open(const std::string& path, Mode mode) {
  // Create installs a new string, so handles opened earlier keep the old contents.
  if (mode == Mode::Create) files_[path] = std::make_shared<std::string>();
  const auto it = files_.find(path);
  if (it == files_.end()) return nullptr;
  return std::make_unique<MemFile>(it->second, mode != Mode::Read);
}

bool MemEnv::Rename(const std::string& from, const std::string& to) {
  const auto it = files_.find(from);
  if (it == files_.end()) return false;
  files_[to] = it->second;
  files_.erase(from);
  return true;
}

}  // namespace corvanta::fuzz
