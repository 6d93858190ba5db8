/*
 * Works on files and folders by names whose letter case need not match the disk. Paths go through
 * Resolve, which has FindEntry look up each component, before they are opened, examined or
 * changed. WriteAll and CopyFile share one route: CreateBeside makes a temporary file in the
 * target's folder, WriteFully fills it, and a rename puts it in place. MoveFile falls back on
 * CopyFile when a rename cannot cross file systems. Failures are reported through return values,
 * with no reason given.
 */
#include "support/FileSys.h"
#include "support/AsciiCase.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace corvanta::FileSys {
namespace {

struct DirCloser {
  void operator()(DIR* d) const { if (d) closedir(d); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

// The entry of `folder` that `name` names: exact first, else the first case-insensitive match.
std::string FindEntry(const std::string& folder, const std::string& name) {
  const std::string dir = folder.empty() ? "." : folder;
  struct stat st {};
  // lstat rather than stat, so a symbolic link whose target is gone still counts as an exact
  // match.
  if (lstat(Join(dir, name).c_str(), &st) == 0) return name;
  UniqueDir d(opendir(dir.c_str()));
  // A folder that cannot be read leaves the name as given; the caller's own system call then meets
  // the error.
  if (!d) return name;
  std::string best;
  bool found = false;
  while (dirent* e = readdir(d.get())) {
    const std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    // readdir gives entries in no fixed order, so the smallest match is kept to get the same
    // answer each time. For "a.txt" with "A.txt" and "A.TXT" present, "A.TXT" wins because 'T'
    // sorts before 't'.
    if (EqualNoCase(entry, name) && (!found || entry < best)) {
      best = entry;
      found = true;
    }
  }
  return found ? best : name;
}

// A new file beside `target`, open for writing, under a short name of its own: a name
// made from the target's would not fit the name limit when the target's name is long.
UniqueFd CreateBeside(const std::string& target, mode_t mode, std::string& tempPath) {
  // Shared by all calls in the process, so two threads never draw the same number at once; the
  // process id in the name keeps processes apart.
  static std::atomic<unsigned> counter{0};
  const std::string folder = DirName(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        ".cvt" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
    tempPath = folder.empty() ? name : Join(folder, name);
    // O_EXCL refuses a name that exists, so a leftover temporary file is never overwritten. Only
    // that refusal is worth another number; any other error would come back on the next attempt
    // too.
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return UniqueFd(fd);
    if (errno != EEXIST) break;
  }
  tempPath.clear();
  return UniqueFd();
}

// stat follows symbolic links, so a link to a regular file counts as a regular file. A path that
// names nothing is of no kind.
bool StatIs(const std::string& path, mode_t kind) {
  struct stat st {};
  return stat(Resolve(path).c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

}  // namespace

UniqueFd::~UniqueFd() { close(); }

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test, moving a handle onto itself would close the descriptor it should keep.
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

bool UniqueFd::close() {
  if (fd_ < 0) return true;
  // The number is given up before the system call, so the destructor cannot close it a second
  // time, when another open may already have been given it.
  const int fd = release();
  return ::close(fd) == 0;
}

// One write may take fewer bytes than asked, so the loop goes on from where it stopped. An
// interrupted call is repeated; a result of 0 counts as failure, since repeating it could loop for
// ever.
bool WriteFully(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string DirName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  // Cutting at the first character would leave "", which means a bare name, so the root is
  // returned as itself.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Resolve(const std::string& path) {
  if (path.empty()) return path;
  struct stat st {};
  // The exact spelling is tried first and spares reading any folder. A link with no target also
  // ends the search here.
  if (lstat(path.c_str(), &st) == 0) return path;
  // Walk the components, matching each against its folder's entries.
  std::string result = path[0] == '/' ? "/" : "";
  std::size_t pos = path[0] == '/' ? 1 : 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(pos, slash - pos);
    if (!part.empty()) {
      const std::string folder = result.empty() ? "." : result;
      // The search runs in the folder as resolved so far: for "data/x.txt" with "DATA" on disk,
      // the second step looks inside "DATA".
      const std::string entry = (part == "." || part == "..") ? part : FindEntry(folder, part);
      result = result.empty() ? entry : Join(result, entry);
    }
    // Empty components are dropped, so a closing slash has to be put back: in "Data/" the slash is
    // at 4 and the size is 5.
    if (slash < path.size() && slash + 1 == path.size()) result += '/';
    pos = slash + 1;
  }
  return result;
}

// Follows links, so a link with no target does not exist here, although Entry reports it as Other.
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(Resolve(path).c_str(), &st) == 0;
}

bool FileExists(const std::string& path) { return StatIs(path, S_IFREG); }
bool DirectoryExists(const std::string& path) { return StatIs(path, S_IFDIR); }

bool MakeDirs(const std::string& path) {
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  const std::string parent = DirName(path);
  // Creates from the top down: "a/b/c" makes "a", then "a/b". The comparison ends the recursion at
  // "/", which is its own parent. The result is not needed, because mkdir below fails when the
  // parent is missing.
  if (!parent.empty() && parent != path) MakeDirs(parent);
  const std::string target = Resolve(path);
  // Another process may have created the folder meanwhile, so EEXIST is accepted; the last check
  // tells a folder from a file of that name.
  if (mkdir(target.c_str(), 0777) != 0 && errno != EEXIST) return false;
  return DirectoryExists(path);
}

UniqueFile Open(const std::string& path, const char* mode) {
  return UniqueFile(std::fopen(Resolve(path).c_str(), mode));
}

bool ReadAll(const std::string& path, std::string& out) {
  UniqueFile f = Open(path, "rb");
  if (!f) return false;
  out.clear();
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
  // fread returns 0 both at the end and on an error, and only ferror tells them apart. After an
  // error `out` holds the part read so far; when the open fails it is untouched.
  return !std::ferror(f.get());
}

// The rename replaces a symbolic link itself, not the file it names. A caller that wants to keep
// the link passes the link's target, as TIniFile::UpdateFile does.
bool WriteAll(const std::string& path, const std::string& data, unsigned newFileMode) {
  // Written beside the target and renamed over it, so a failed write (a full disk) leaves
  // the old file whole instead of truncated.
  const std::string target = Resolve(path);
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  std::string temp;
  UniqueFd out = CreateBeside(target, static_cast<mode_t>(newFileMode), temp);
  if (!out) return false;
  bool ok = WriteFully(out.get(), data.data(), data.size());
  if (ok && replacing) {
    // The rename puts a new file in place: give it the old one's owner where the system
    // lets us, then its permissions (changing the owner may clear permission bits).
    const bool owned = ::fchown(out.get(), old.st_uid, old.st_gid) == 0;
    // An ordinary user may be refused a change of owner, so that alone does not fail the write.
    static_cast<void>(owned);
    if (::fchmod(out.get(), old.st_mode & 07777) != 0) ok = false;
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the target's
  // name on an incomplete file.
  if (::fsync(out.get()) != 0) ok = false;
  if (!out.close()) ok = false;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

EntryKind Entry(const std::string& path) {
  struct stat st {};
  if (::lstat(Resolve(path).c_str(), &st) != 0) return EntryKind::None;
  return S_ISREG(st.st_mode) ? EntryKind::Plain : EntryKind::Other;
}

UniqueFd OpenPlain(const std::string& path) {
  // The look first spares opening a device; the check of what was opened settles it.
  if (Entry(path) != EntryKind::Plain) return UniqueFd();
  // The name may have changed since the look: O_NOFOLLOW makes a link fail to open, and O_NONBLOCK
  // lets a FIFO open at once, so that fstat can refuse it.
  UniqueFd fd(::open(Resolve(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return UniqueFd();
  return fd;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists, unsigned newFileMode) {
  UniqueFd in = OpenPlain(from);
  if (!in) return false;
  if (failIfExists && Exists(to)) return false;
  // Write beside the target and rename, so a failed copy never leaves half a file.
  const std::string target = Resolve(to);
  std::string temp;
  UniqueFd out = CreateBeside(target, static_cast<mode_t>(newFileMode), temp);
  if (!out) return false;
  bool ok = true;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // An error and the end of the file leave the loop by the same break; only the error spoils the
    // copy.
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteFully(out.get(), buf, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  if (!out.close()) ok = false;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

bool MoveFile(const std::string& from, const std::string& to, bool replace) {
  const std::string source = Resolve(from);
  if (!FileExists(source)) return false;
  const std::string target = Resolve(to);
  if (!replace && Exists(target)) return false;
  if (::rename(source.c_str(), target.c_str()) == 0) return true;
  // Only a rename across file systems is worth a copy; any other error ends the move with the
  // source in place.
  if (errno != EXDEV) return false;
  if (!CopyFile(source, target, !replace)) return false;
  // The source goes only after the copy is complete. If it cannot be removed, both files remain
  // and the move reports false.
  return ::unlink(source.c_str()) == 0;
}

bool DeleteFile(const std::string& path) {
  const std::string target = Resolve(path);
  if (!FileExists(target)) return false;
  // For a link to a regular file this removes the link, not the file it names.
  return ::unlink(target.c_str()) == 0;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  const std::string n = AsciiLower(name), p = AsciiLower(pattern);
  // `star` is the place of the last '*' and `mark` the place in the name where its run ends. On a
  // mismatch the run grows by one character and matching restarts behind the star. With "*.db" and
  // "a.b.db" the first '.' fails at 'b', and the run grows to "a.b". A dot is an ordinary
  // character, so "*.*" does not match "README".
  std::size_t ni = 0, pi = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) { ++ni; ++pi; }
    else if (pi < p.size() && p[pi] == '*') { star = pi++; mark = ni; }
    else if (star != std::string::npos) { pi = star + 1; ni = ++mark; }
    else return false;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  const std::string dir = Resolve(folder.empty() ? "." : folder);
  UniqueDir d(opendir(dir.c_str()));
  if (!d) return names;
  while (dirent* e = readdir(d.get())) {
    const std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    struct stat st {};
    // Links to regular files are listed, because stat follows them; an entry that vanished since
    // readdir is skipped.
    if (stat(Join(dir, entry).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (MatchesPattern(entry, pattern)) names.push_back(entry);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace corvanta::FileSys
