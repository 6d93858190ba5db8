#pragma once
// The real file system with injected faults and counters, for index tests.
#include <memory>

#include "support/dbase/Io.h"

namespace corvanta::dbase::test {

// Wraps Env::Default(): counts reads, and after a set number of calls fails every further
// write or read (a full disk, a vanished network share).
class FakeFailingEnv : public Env {
 public:
  struct Counters {
    long reads = 0, bytesRead = 0, writes = 0;
    long writesBeforeFailure = -1;  // -1: never fail
    long readsBeforeFailure = -1;
  };

  std::unique_ptr<File> Open(const std::string& path, Mode mode) override {
    auto file = Env::Default().Open(path, mode);
    if (!file) return nullptr;
    return std::make_unique<CountingFile>(std::move(file), counters_);
  }
  bool Exists(const std::string& path) override { return Env::Default().Exists(path); }
  bool Remove(const std::string& path) override { return Env::Default().Remove(path); }
  bool Rename(const std::string& from, const std::string& to) override { return Env::Default().Rename(from, to); }

  Counters& counters() { return counters_; }

 private:
  class CountingFile : public File {
   public:
    CountingFile(std::unique_ptr<File> file, Counters& c) : file_(std::move(file)), c_(c) {}
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
      if (c_.readsBeforeFailure == 0) return false;
      if (c_.readsBeforeFailure > 0) --c_.readsBeforeFailure;
      ++c_.reads;
      c_.bytesRead += static_cast<long>(n);
      return file_->ReadAt(offset, buffer, n);
    }
    bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
      if (c_.writesBeforeFailure == 0) return false;
      if (c_.writesBeforeFailure > 0) --c_.writesBeforeFailure;
      ++c_.writes;
      return file_->WriteAt(offset, buffer, n);
    }
    std::int64_t Size() override { return file_->Size(); }
    bool Truncate(std::uint64_t size) override { return file_->Truncate(size); }

   private:
    std::unique_ptr<File> file_;
    Counters& c_;
  };

  Counters counters_;
};

}  // namespace corvanta::dbase::test
