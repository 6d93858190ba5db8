#include <algorithm>
#include <cstring>
#include <vector>

#include "support/dbase/FieldCodec.h"
#include "support/dbase/Memo.h"

namespace corvanta::dbase {
namespace {

constexpr std::uint32_t kBlock = 512;
constexpr char kEnd = 0x1A;  // a dBASE III memo ends at the first 0x1A (written twice)

// A dBASE III ".dbt" memo file: 512-byte blocks, the next free block (little-endian) at
// the start of block 0, each memo's text ended by 0x1A 0x1A.
class DbtMemo : public MemoFile {
 public:
  DbtMemo(std::unique_ptr<File> file, std::uint32_t nextFree, bool writable)
      : file_(std::move(file)), nextFree_(nextFree), writable_(writable) {}

  bool Read(std::uint32_t block, std::string& out) override {
    out.clear();
    if (block == 0) return true;
    const std::int64_t size = file_->Size();
    std::uint64_t at = static_cast<std::uint64_t>(block) * kBlock;
    if (size < 0 || at >= static_cast<std::uint64_t>(size)) return false;
    char chunk[kBlock];
    while (at < static_cast<std::uint64_t>(size)) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, static_cast<std::uint64_t>(size) - at));
      if (!file_->ReadAt(at, chunk, n)) {
        out.clear();
        return false;
      }
      const void* end = std::memchr(chunk, kEnd, n);
      if (end) {
        out.append(chunk, static_cast<std::size_t>(static_cast<const char*>(end) - chunk));
        return true;
      }
      out.append(chunk, n);
      at += n;
    }
    return true;  // no end mark before the end of the file: the rest is the memo
  }

  bool Write(std::string_view text, std::uint32_t& block) override {
    if (!writable_ || text.find(kEnd) != std::string_view::npos) return false;
    const std::uint64_t blocks = (text.size() + 2 + kBlock - 1) / kBlock;
    std::vector<char> data(blocks * kBlock, '\0');
    if (!text.empty()) std::memcpy(data.data(), text.data(), text.size());
    data[text.size()] = kEnd;
    data[text.size() + 1] = kEnd;
    return AppendBlocks(*file_, kBlock, false, data, nextFree_, block);
  }

  std::uint32_t BlockSize() const override { return kBlock; }

 private:
  std::unique_ptr<File> file_;
  std::uint32_t nextFree_;
  bool writable_;
};

}  // namespace

std::unique_ptr<MemoFile> OpenDbt(std::unique_ptr<File> file, bool writable, std::string& error) {
  char header[4];
  if (file->Size() < 4 || !file->ReadAt(0, header, sizeof header)) {
    error = "memo file too short";
    return nullptr;
  }
  const std::uint32_t nextFree = FieldCodec::GetUInt32(header);
  if (nextFree == 0) {
    error = "damaged memo file header";
    return nullptr;
  }
  return std::make_unique<DbtMemo>(std::move(file), nextFree, writable);
}

std::unique_ptr<MemoFile> CreateDbt(std::unique_ptr<File> file, std::string& error) {
  std::vector<char> header(kBlock, '\0');
  FieldCodec::PutUInt32(header.data(), 1);
  header[16] = 0x03;  // dBASE III version byte
  if (!file->Truncate(0) || !file->WriteAt(0, header.data(), header.size())) {
    error = "cannot write the memo file header";
    return nullptr;
  }
  return std::make_unique<DbtMemo>(std::move(file), 1, true);
}

}  // namespace corvanta::dbase
