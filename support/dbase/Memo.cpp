/*
 * Picks the memo format by kind, opens or creates the file through Env and hands its ownership to
 * the matching format function. The two helpers below serve the writing of memos: AppendBlocks
 * first calls SkipUsedBlocks to find a free place, then writes the data and last the header.
 */
#include "support/dbase/Memo.h"

#include "support/dbase/FieldCodec.h"

namespace corvanta::dbase {

const char* MemoFile::Extension(MemoKind kind) { return kind == MemoKind::Dbt ? ".dbt" : ".fpt"; }

std::unique_ptr<MemoFile> MemoFile::Open(Env& env, const std::string& path, MemoKind kind, bool writable,
                                         std::string& error) {
  auto file = env.Open(path, writable ? Env::Mode::ReadWrite : Env::Mode::Read);
  if (!file) {
    error = "cannot open the memo file " + path;
    return nullptr;
  }
  return kind == MemoKind::Dbt ? OpenDbt(std::move(file), writable, error) : OpenFpt(std::move(file), writable, error);
}

std::unique_ptr<MemoFile> MemoFile::Create(Env& env, const std::string& path, MemoKind kind, std::string& error) {
  auto file = env.Open(path, Env::Mode::Create);
  if (!file) {
    error = "cannot create the memo file " + path;
    return nullptr;
  }
  return kind == MemoKind::Dbt ? CreateDbt(std::move(file), error) : CreateFpt(std::move(file), 64, error);
}

bool SkipUsedBlocks(File& file, std::uint32_t blockSize, std::uint32_t& nextFree) {
  const std::int64_t size = file.Size();
  if (size < 0) return false;
  // Rounds up, so a partly filled last block counts as used: 1300 bytes in 512-byte blocks are 3
  // blocks, and a nextFree of 1 becomes 3.
  const std::uint64_t used = (static_cast<std::uint64_t>(size) + blockSize - 1) / blockSize;
  if (used > 0xFFFFFFFFull) return false;
  if (used > nextFree) nextFree = static_cast<std::uint32_t>(used);
  return true;
}

bool AppendBlocks(File& file, std::uint32_t blockSize, bool bigEndian, const std::vector<char>& data,
                  std::uint32_t& nextFree, std::uint32_t& block) {
  // The data must fill whole blocks, since a remainder would not be counted. With 1024 bytes and
  // nextFree 3, the data goes to offset 1536 and the header receives 5.
  const std::uint64_t blocks = data.size() / blockSize;
  if (!SkipUsedBlocks(file, blockSize, nextFree)) return false;
  if (nextFree + blocks > 0xFFFFFFFFull) return false;
  const std::uint32_t first = nextFree;
  if (!file.WriteAt(static_cast<std::uint64_t>(first) * blockSize, data.data(), data.size())) return false;
  const auto next = static_cast<std::uint32_t>(first + blocks);
  char bytes[4];
  if (bigEndian) {
    FieldCodec::PutUInt32BE(bytes, next);
  } else {
    FieldCodec::PutUInt32(bytes, next);
  }
  if (!file.WriteAt(0, bytes, 4)) return false;
  nextFree = next;
  block = first;
  return true;
}

}  // namespace corvanta::dbase
