#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "support/dbase/Io.h"

namespace corvanta::test {

// The real file system with faults a test switches on: after a number of good writes
// every write fails (optionally writing half of its bytes first, a torn write), or after
// a number of good reads every read comes back short. It also counts the files it holds
// open, so a test can prove that every handle was closed.
class FaultEnv : public dbase::Env {
 public:
  // Writes after the next `n` good ones fail.
  void FailWritesAfter(int n, bool torn = false) { writesLeft_ = n; torn_ = torn; }
  // Reads after the next `n` good ones fail.
  void FailReadsAfter(int n) { readsLeft_ = n; }
  void Heal() { writesLeft_ = readsLeft_ = -1; }

  int OpenFiles() const { return openFiles_; }
  int Writes() const { return writes_; }
  int FailedWrites() const { return failedWrites_; }

  std::unique_ptr<dbase::File> Open(const std::string& path, Mode mode) override;
  bool Exists(const std::string& path) override { return dbase::Env::Default().Exists(path); }
  bool Remove(const std::string& path) override { return dbase::Env::Default().Remove(path); }
  bool Rename(const std::string& from, const std::string& to) override;

 private:
  friend class FaultFile;
  int writesLeft_ = -1, readsLeft_ = -1;
  bool torn_ = false;
  int openFiles_ = 0, writes_ = 0, failedWrites_ = 0;
};

}  // namespace corvanta::test
