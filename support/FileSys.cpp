#include "support/FileSys.h"
#include "support/AsciiCase.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  if (lstat(Join(dir, name).c_str(), &st) == 0) return name;
  UniqueDir d(opendir(dir.c_str()));
  if (!d) return name;
  std::string best;
  bool found = false;
  while (dirent* e = readdir(d.get())) {
    const std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (EqualNoCase(entry, name) && (!found || entry < best)) {
      best = entry;
      found = true;
    }
  }
  return found ? best : name;
}

bool StatIs(const std::string& path, mode_t kind) {
  struct stat st {};
  return stat(Resolve(path).c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

}  // namespace

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string DirName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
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
      const std::string entry = (part == "." || part == "..") ? part : FindEntry(folder, part);
      result = result.empty() ? entry : Join(result, entry);
    }
    if (slash < path.size() && slash + 1 == path.size()) result += '/';
    pos = slash + 1;
  }
  return result;
}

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
  if (!parent.empty() && parent != path) MakeDirs(parent);
  const std::string target = Resolve(path);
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
  return !std::ferror(f.get());
}

bool WriteAll(const std::string& path, const std::string& data) {
  // Written beside the target and renamed over it, so a failed write (a full disk) leaves
  // the old file whole instead of truncated.
  const std::string target = Resolve(path);
  const std::string temp = target + ".write-tmp";
  bool ok = false;
  {
    UniqueFile f(std::fopen(temp.c_str(), "wb"));
    if (!f) return false;
    ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f.get()) == data.size();
    if (std::fflush(f.get()) != 0 || ::fsync(::fileno(f.get())) != 0) ok = false;
    if (std::fclose(f.release()) != 0) ok = false;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  if (!FileExists(from)) return false;
  if (failIfExists && Exists(to)) return false;
  UniqueFile in = Open(from, "rb");
  if (!in) return false;
  // Write beside the target and rename, so a failed copy never leaves half a file.
  const std::string target = Resolve(to);
  const std::string temp = target + ".copy-tmp";
  {
    UniqueFile out(std::fopen(temp.c_str(), "wb"));
    if (!out) return false;
    char buf[65536];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, in.get())) > 0)
      if (std::fwrite(buf, 1, n, out.get()) != n) { ok = false; break; }
    if (std::ferror(in.get())) ok = false;
    if (std::fclose(out.release()) != 0) ok = false;
    if (!ok) { ::unlink(temp.c_str()); return false; }
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool MoveFile(const std::string& from, const std::string& to, bool replace) {
  const std::string source = Resolve(from);
  if (!FileExists(source)) return false;
  const std::string target = Resolve(to);
  if (!replace && Exists(target)) return false;
  if (::rename(source.c_str(), target.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  if (!CopyFile(source, target, !replace)) return false;
  return ::unlink(source.c_str()) == 0;
}

bool DeleteFile(const std::string& path) {
  const std::string target = Resolve(path);
  if (!FileExists(target)) return false;
  return ::unlink(target.c_str()) == 0;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  const std::string n = AsciiLower(name), p = AsciiLower(pattern);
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
    if (stat(Join(dir, entry).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (MatchesPattern(entry, pattern)) names.push_back(entry);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace corvanta::FileSys
