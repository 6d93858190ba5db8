// libFuzzer target: arbitrary bytes as a .cdx file, opened, walked, sought and changed.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "support/dbase/Cdx.h"

namespace {

using namespace corvanta::dbase;

// Files held in memory, so each input costs no disk I/O.
class FakeMemoryEnv : public Env {
 public:
  std::map<std::string, std::string> files;

  std::unique_ptr<File> Open(const std::string& path, Mode mode) override {
    if (mode == Mode::Create) files[path].clear();
    const auto it = files.find(path);
    if (it == files.end()) return nullptr;
    return std::make_unique<MemoryFile>(it->second);
  }
  bool Exists(const std::string& path) override { return files.count(path) != 0; }
  bool Remove(const std::string& path) override { return files.erase(path) != 0; }
  bool Rename(const std::string&, const std::string&) override { return false; }

 private:
  class MemoryFile : public File {
   public:
    explicit MemoryFile(std::string& data) : data_(data) {}
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
      if (offset > data_.size() || n > data_.size() - offset) return false;
      std::memcpy(buffer, data_.data() + offset, n);
      return true;
    }
    bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
      if (offset + n > (64u << 20)) return false;
      if (data_.size() < offset + n) data_.resize(offset + n, '\0');
      std::memcpy(data_.data() + offset, buffer, n);
      return true;
    }
    std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
    bool Truncate(std::uint64_t size) override {
      data_.resize(size);
      return true;
    }

   private:
    std::string& data_;
  };
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FakeMemoryEnv env;
  env.files["t.cdx"] = std::string(reinterpret_cast<const char*>(data), size);
  auto index = CdxIndex::Open(env, "t.cdx", true, nullptr);
  if (!index) return 0;
  for (const std::string& name : index->TagNames()) {
    CdxTag* tag = index->FindTag(name);
    tag->SetKeyType(size % 2 ? KeyType::Numeric : KeyType::Character);
    std::string error;
    tag->Verify(&error);
    tag->Count();
    int steps = 0;
    for (std::uint32_t r = tag->First(); r != 0 && steps < 100000; r = tag->Next()) ++steps;
    if (steps >= 100000) __builtin_trap();  // a walk that does not end
    for (std::uint32_t r = tag->Last(); r != 0 && steps < 200000; r = tag->Prev()) ++steps;
    if (steps >= 200000) __builtin_trap();
    const std::string key(static_cast<std::size_t>(tag->KeyLength()), 'A');
    bool found = false;
    tag->Seek(key.substr(0, 3), &found);
    tag->Insert(key, 5);
    tag->Remove(key, 5);
    tag->Prev();
  }
  index->AddTag("NEW", "x", KeyType::Character, 4, {{"abcd", 1}, {"abce", 2}}, nullptr);
  index->RemoveTag("NEW");
  return 0;
}
