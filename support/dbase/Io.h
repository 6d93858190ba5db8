#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace corvanta::dbase {

// One open file of the engine. Every read and write of table, memo and index files goes
// through this, so tests can inject short reads and failed writes.
class File {
 public:
  virtual ~File() = default;
  // Reads exactly n bytes at offset; false on a short read or an error.
  virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) = 0;
  // Writes exactly n bytes at offset; false when not all were written.
  virtual bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) = 0;
  // Current size in bytes, or -1 on error.
  virtual std::int64_t Size() = 0;
  virtual bool Truncate(std::uint64_t size) = 0;
};

// The file system as the engine sees it. Default() resolves paths without regard to case.
class Env {
 public:
  virtual ~Env() = default;
  enum class Mode { Read, ReadWrite, Create };  // Create makes or empties the file
  // nullptr when the file cannot be opened.
  virtual std::unique_ptr<File> Open(const std::string& path, Mode mode) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual bool Remove(const std::string& path) = 0;
  virtual bool Rename(const std::string& from, const std::string& to) = 0;

  // The real file system (through FileSys).
  static Env& Default();
  // The real file system with every path taken exactly as given, as any other program on
  // Linux sees it (the stand-in cost-model program).
  static Env& Exact();
};

}  // namespace corvanta::dbase
