/*
 * Implements the engine's file access directly on POSIX descriptors. PosixEnv opens and vets a
 * path, then hands the descriptor to a PosixFile, which owns it until destroyed and moves data by
 * absolute offset, so no file position is shared between calls. One flag splits the two
 * environments: with it set, paths and file operations go through FileSys; without it, paths reach
 * the system calls unchanged.
 */
#include "support/dbase/Io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/FileSys.h"

namespace corvanta::dbase {
namespace {

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    auto* p = static_cast<char*>(buffer);
    // One pread may deliver fewer bytes than asked, so the loop continues from where it stopped. A
    // result of 0 means end of file and fails the call, though the buffer may already be partly
    // filled. With n = 0 nothing is read and the result is true.
    while (n > 0) {
      const ssize_t r = ::pread(fd_, p, n, static_cast<off_t>(offset));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      p += r;
      n -= static_cast<std::size_t>(r);
      offset += static_cast<std::uint64_t>(r);
    }
    return true;
  }

  bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
    const auto* p = static_cast<const char*>(buffer);
    while (n > 0) {
      const ssize_t w = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
      if (w < 0 && errno == EINTR) continue;
      // Bytes written by earlier passes stay in the file when a later pass fails.
      if (w <= 0) return false;
      p += w;
      n -= static_cast<std::size_t>(w);
      offset += static_cast<std::uint64_t>(w);
    }
    return true;
  }

  std::int64_t Size() override {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
  }

  bool Truncate(std::uint64_t size) override { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

 private:
  int fd_;
};

class PosixEnv : public Env {
 public:
  explicit PosixEnv(bool resolve) : resolve_(resolve) {}

  std::unique_ptr<File> Open(const std::string& path, Mode mode) override {
    const std::string real = Real(path);
    // A table file is opened only as itself: never through a link (bids arrive from outside
    // and could name any file), never waiting on a FIFO. A linked folder is still followed.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    switch (mode) {
      case Mode::Read: flags |= O_RDONLY; break;
      case Mode::ReadWrite: flags |= O_RDWR; break;
      case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    const int fd = ::open(real.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Checking the open descriptor, not the path, tests the very file that was opened. O_NONBLOCK
    // lets a FIFO get this far without waiting, and it is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd);
  }
  bool Exists(const std::string& path) override {
    if (resolve_) return FileSys::FileExists(path);
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }
  bool Remove(const std::string& path) override {
    if (resolve_) return FileSys::DeleteFile(path);
    return Exists(path) && ::unlink(path.c_str()) == 0;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    if (resolve_) return FileSys::MoveFile(from, to, true);
    return Exists(from) && ::rename(from.c_str(), to.c_str()) == 0;
  }

 private:
  std::string Real(const std::string& path) const { return resolve_ ? FileSys::Resolve(path) : path; }

  bool resolve_;
};

}  // namespace

Env& Env::Default() {
  // Built on first use and shared by every caller; it holds nothing but the flag.
  static PosixEnv env(true);
  return env;
}

Env& Env::Exact() {
  static PosixEnv env(false);
  return env;
}

}  // namespace corvanta::dbase
