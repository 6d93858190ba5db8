#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace corvanta::FileSys {

// Every file name the program uses is matched without regard to letter case, as on the
// system the bids come from. A path resolves component by component: an entry whose name
// matches exactly wins; otherwise the entry that matches without regard to case and comes
// first in byte order. A component that matches nothing is taken as given, so a new file
// gets exactly the name the program chose.

// The path of the existing file or folder that `path` names, or `path` itself when none does.
std::string Resolve(const std::string& path);

bool Exists(const std::string& path);           // a file or folder
bool FileExists(const std::string& path);       // a regular file
bool DirectoryExists(const std::string& path);

// Creates the folder and its missing parents; true when it exists afterwards.
bool MakeDirs(const std::string& path);

// Owns a file descriptor and closes it when it goes; -1 = none.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; false when the close reports an error (a write that failed late).
  bool close();

 private:
  int fd_;
};

// Writes all n bytes at the descriptor's position; false when not all were written.
bool WriteFully(int fd, const void* data, std::size_t n);

struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// fopen on the resolved path; null when it cannot be opened.
UniqueFile Open(const std::string& path, const char* mode);

// What a path names itself, a symbolic link not followed: nothing, a regular file, or
// anything else (a link, a folder, a FIFO, a device).
enum class EntryKind { None, Plain, Other };
EntryKind Entry(const std::string& path);

// Opens a regular file for reading; none for a symbolic link (as the last component of the
// path), a folder, a FIFO or a device. Never waits on a FIFO, and checks the file it opened,
// so a name swapped after a look at it gains nothing.
UniqueFd OpenPlain(const std::string& path);

// Copies a regular file (a source that is not one, a link included, is not read); with
// failIfExists an existing target is left alone and the copy fails. The copy is a new file
// of newFileMode less the umask.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists, unsigned newFileMode = 0666);

// Moves a file; with replace an existing target (of any case) is replaced, otherwise the
// move fails when the target exists. Works across file systems.
bool MoveFile(const std::string& from, const std::string& to, bool replace);

// Deletes a file (not a folder); true when it was there and is gone.
bool DeleteFile(const std::string& path);

// Names (not paths) of the regular files in `folder` whose names match `pattern`
// ('*' and '?' wildcards, letter case ignored), sorted byte-wise. Folders are skipped.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern = "*");

// Case-insensitive wildcard match of a file name.
bool MatchesPattern(const std::string& name, const std::string& pattern);

// Whole file into a string; false when it cannot be read.
bool ReadAll(const std::string& path, std::string& out);
// Creates or replaces the file with exactly `data`; false on any failure, and then an
// existing file is left as it was. An existing file keeps its permissions (and its owner
// where the system allows); a new one gets newFileMode less the umask.
bool WriteAll(const std::string& path, const std::string& data, unsigned newFileMode = 0666);

// Folder part of a path without its trailing '/' ("" for a bare name), and the name part.
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);
// Joins a folder and a name with exactly one '/'.
std::string Join(const std::string& folder, const std::string& name);

}  // namespace corvanta::FileSys
