#include "support/dbase/Memo.h"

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
  const std::uint64_t used = (static_cast<std::uint64_t>(size) + blockSize - 1) / blockSize;
  if (used > 0xFFFFFFFFull) return false;
  if (used > nextFree) nextFree = static_cast<std::uint32_t>(used);
  return true;
}

}  // namespace corvanta::dbase
