/*
 * Reads and writes memos in an ".fpt" file by block number. OpenFpt takes the block size and next
 * free block from an existing header, CreateFpt writes a fresh one, and both hand the file to an
 * FptMemo. Read then turns a block number into a byte offset and checks it against the file size,
 * while Write pads a memo to whole blocks, has it appended and gives back its block number.
 */
#include <cstring>
#include <vector>

#include "support/dbase/FieldCodec.h"
#include "support/dbase/Memo.h"

namespace corvanta::dbase {
namespace {

using FieldCodec::GetUInt16BE;
using FieldCodec::GetUInt32BE;
using FieldCodec::PutUInt16BE;
using FieldCodec::PutUInt32BE;

constexpr std::uint32_t kHeaderSize = 512;
constexpr std::uint32_t kBlockHeader = 8;  // type and length, big-endian
constexpr std::uint32_t kTextBlock = 1;

// A FoxPro ".fpt" memo file: a 512-byte header with the next free block and the block
// size, then memos of an 8-byte block header and the data, each from a block boundary.
class FptMemo : public MemoFile {
 public:
  FptMemo(std::unique_ptr<File> file, std::uint32_t blockSize, std::uint32_t nextFree, bool writable)
      : file_(std::move(file)), blockSize_(blockSize), nextFree_(nextFree), writable_(writable) {}

  // Block 0 stands for a field without a memo and succeeds with empty text. A failure leaves `out`
  // empty as well, so only the return value tells the two apart.
  bool Read(std::uint32_t block, std::string& out) override {
    out.clear();
    if (block == 0) return true;
    const std::int64_t size = file_->Size();
    // Multiplied in 64 bits: block 0xFFFFFFFF at 64 bytes a block lies near 256 GiB and must fail
    // the size check, not wrap round to a small offset.
    const std::uint64_t at = static_cast<std::uint64_t>(block) * blockSize_;
    if (block < FirstBlock() || size < 0 || at + kBlockHeader > static_cast<std::uint64_t>(size)) return false;
    char head[kBlockHeader];
    if (!file_->ReadAt(at, head, kBlockHeader)) return false;
    const std::uint64_t length = GetUInt32BE(head + 4);
    // Checked before the resize, so a damaged length cannot ask for up to 4 GiB of memory.
    if (at + kBlockHeader + length > static_cast<std::uint64_t>(size)) return false;
    out.resize(length);
    if (length > 0 && !file_->ReadAt(at + kBlockHeader, out.data(), length)) {
      out.clear();
      return false;
    }
    return true;
  }

  bool Write(std::string_view text, std::uint32_t& block) override {
    if (!writable_ || text.size() > 0x7FFFFFFFu) return false;
    const std::uint64_t total = kBlockHeader + text.size();
    // Rounds up: 100 bytes of text and the 8-byte block header make 108, (108 + 63) / 64 = 2
    // blocks, so 128 bytes go out with 20 zeros at the end.
    const std::uint64_t blocks = (total + blockSize_ - 1) / blockSize_;
    std::vector<char> data(blocks * blockSize_, '\0');
    PutUInt32BE(data.data(), kTextBlock);
    PutUInt32BE(data.data() + 4, static_cast<std::uint32_t>(text.size()));
    if (!text.empty()) std::memcpy(data.data() + kBlockHeader, text.data(), text.size());
    return AppendBlocks(*file_, blockSize_, true, data, nextFree_, block);
  }

  std::uint32_t BlockSize() const override { return blockSize_; }

 private:
  // Rounded up, since no memo may start inside the header: 64-byte blocks give 8, 1000-byte blocks
  // give 1.
  std::uint32_t FirstBlock() const { return (kHeaderSize + blockSize_ - 1) / blockSize_; }

  std::unique_ptr<File> file_;
  std::uint32_t blockSize_;
  std::uint32_t nextFree_;
  bool writable_;
};

}  // namespace

std::unique_ptr<MemoFile> OpenFpt(std::unique_ptr<File> file, bool writable, std::string& error) {
  char header[8];
  if (file->Size() < kHeaderSize || !file->ReadAt(0, header, sizeof header)) {
    error = "memo file too short";
    return nullptr;
  }
  const std::uint32_t nextFree = GetUInt32BE(header);
  const std::uint32_t blockSize = GetUInt16BE(header + 6);
  // With 64-byte blocks a next free block of 7 means byte 448, inside the header, where the next
  // memo would overwrite it; 8 is the lowest accepted.
  if (blockSize == 0 || static_cast<std::uint64_t>(nextFree) * blockSize < kHeaderSize) {
    error = "damaged memo file header";
    return nullptr;
  }
  return std::make_unique<FptMemo>(std::move(file), blockSize, nextFree, writable);
}

std::unique_ptr<MemoFile> CreateFpt(std::unique_ptr<File> file, std::uint16_t blockSize, std::string& error) {
  if (blockSize == 0) blockSize = 64;
  const std::uint32_t first = (kHeaderSize + blockSize - 1) / blockSize;
  std::vector<char> header(static_cast<std::size_t>(first) * blockSize, '\0');
  PutUInt32BE(header.data(), first);
  PutUInt16BE(header.data() + 6, blockSize);
  if (!file->Truncate(0) || !file->WriteAt(0, header.data(), header.size())) {
    error = "cannot write the memo file header";
    return nullptr;
  }
  return std::make_unique<FptMemo>(std::move(file), blockSize, first, true);
}

}  // namespace corvanta::dbase
