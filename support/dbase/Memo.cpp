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

}  // namespace corvanta::dbase
