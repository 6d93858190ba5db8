#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/dbase/DbfHeader.h"
#include "support/dbase/Io.h"

namespace corvanta::dbase {

// The memo file beside a table (".fpt" of FoxPro, ".dbt" of dBASE III): texts in blocks,
// found by the block number that the record's memo field holds.
class MemoFile {
 public:
  virtual ~MemoFile() = default;

  // The memo at `block`; false (out empty) when the block lies outside the file or its
  // header is damaged. Block 0 is no memo and gives true with "".
  virtual bool Read(std::uint32_t block, std::string& out) = 0;
  // Stores the text in new blocks at the end of the file and gives the first one in
  // `block`. The data goes out before the header's next-free block, so a failed write
  // leaves the file as it was (false; `block` unchanged).
  virtual bool Write(std::string_view text, std::uint32_t& block) = 0;
  virtual std::uint32_t BlockSize() const = 0;

  // The memo file at `path`; nullptr with a message when it is missing or its header is
  // damaged (a next-free block inside the header, a block size of 0).
  static std::unique_ptr<MemoFile> Open(Env& env, const std::string& path, MemoKind kind, bool writable,
                                        std::string& error);
  // A new, empty memo file (FoxPro: 64-byte blocks), replacing any file of that name.
  static std::unique_ptr<MemoFile> Create(Env& env, const std::string& path, MemoKind kind, std::string& error);

  // ".fpt" or ".dbt".
  static const char* Extension(MemoKind kind);
};

// Raises `nextFree` past the blocks the file already holds: a header that points back
// into the memos would have new ones overwrite them. False when the file cannot be sized
// or has no block number left.
bool SkipUsedBlocks(File& file, std::uint32_t blockSize, std::uint32_t& nextFree);

// Writes `data` (whole blocks) at `nextFree`, after the blocks the file already holds, and
// only then the header's next-free block (the first four bytes of the file, big-endian for
// ".fpt", little-endian for ".dbt"), so that a failed write leaves the file as it was.
// Gives the first block in `block` and advances `nextFree`; false when a write fails or no
// block number is left.
bool AppendBlocks(File& file, std::uint32_t blockSize, bool bigEndian, const std::vector<char>& data,
                  std::uint32_t& nextFree, std::uint32_t& block);

std::unique_ptr<MemoFile> OpenFpt(std::unique_ptr<File> file, bool writable, std::string& error);
std::unique_ptr<MemoFile> CreateFpt(std::unique_ptr<File> file, std::uint16_t blockSize, std::string& error);
std::unique_ptr<MemoFile> OpenDbt(std::unique_ptr<File> file, bool writable, std::string& error);
std::unique_ptr<MemoFile> CreateDbt(std::unique_ptr<File> file, std::string& error);

}  // namespace corvanta::dbase
