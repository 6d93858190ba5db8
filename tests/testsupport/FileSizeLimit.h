#pragma once
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace corvanta::test {

// Makes the disk full for this process while it lives: no file may grow past `bytes`, so a
// write that crosses the limit writes what fits and then fails, as on a full disk (the
// system's file-size limit, with its signal ignored). The old limit comes back at the end.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace corvanta::test
