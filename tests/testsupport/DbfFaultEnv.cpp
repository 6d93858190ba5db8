/*
 * Wraps the files of the default env so that reads and writes can be made to fail on demand. Open
 * hands out a FaultFile that shares the env's counters, so a limit spans all its open files
 * together. The files refer back to the env, which must outlive them.
 */
#include "testsupport/DbfFaultEnv.h"

namespace corvanta::test {

// A real file whose reads and writes ask the env whether to fail.
class FaultFile : public dbase::File {
 public:
  FaultFile(FaultEnv& env, std::unique_ptr<dbase::File> file) : env_(env), file_(std::move(file)) { ++env_.openFiles_; }
  ~FaultFile() override { --env_.openFiles_; }

  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    // 0 means fail, a negative count means no limit, and only a positive count is used up.
    if (env_.readsLeft_ == 0) return false;
    if (env_.readsLeft_ > 0) --env_.readsLeft_;
    return file_->ReadAt(offset, buffer, n);
  }

  bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
    ++env_.writes_;
    if (env_.writesLeft_ == 0) {
      ++env_.failedWrites_;
      // A torn write of 10 bytes leaves the first 5 on disk and still reports failure.
      if (env_.torn_ && n > 1) file_->WriteAt(offset, buffer, n / 2);
      return false;
    }
    if (env_.writesLeft_ > 0) --env_.writesLeft_;
    return file_->WriteAt(offset, buffer, n);
  }

  std::int64_t Size() override { return file_->Size(); }

  bool Truncate(std::uint64_t size) override {
    // Truncating fails once the writes have run out, but does not use up one of them.
    if (env_.writesLeft_ == 0) {
      ++env_.failedWrites_;
      return false;
    }
    return file_->Truncate(size);
  }

 private:
  FaultEnv& env_;
  std::unique_ptr<dbase::File> file_;
};

std::unique_ptr<dbase::File> FaultEnv::Open(const std::string& path, Mode mode) {
  // Creating a file changes the disk, so it fails like a write; other modes still open.
  if (mode == Mode::Create && writesLeft_ == 0) {
    ++failedWrites_;
    return nullptr;
  }
  auto file = dbase::Env::Default().Open(path, mode);
  if (!file) return nullptr;
  return std::make_unique<FaultFile>(*this, std::move(file));
}

bool FaultEnv::Rename(const std::string& from, const std::string& to) {
  if (writesLeft_ == 0) {
    ++failedWrites_;
    return false;
  }
  return dbase::Env::Default().Rename(from, to);
}

}  // namespace corvanta::test
