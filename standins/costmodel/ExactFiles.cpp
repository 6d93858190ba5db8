/*
 * Loads whole files and tests for folders, reporting failure as a plain false with no reason
 * given.
 */
#include "ExactFiles.h"

#include <sys/stat.h>

#include "support/dbase/Io.h"

namespace corvanta::ot {

bool ReadExactly(const std::string& path, std::string& out) {
  const auto file = dbase::Env::Exact().Open(path, dbase::Env::Mode::Read);
  if (!file) return false;
  const std::int64_t size = file->Size();
  if (size < 0) return false;
  out.assign(static_cast<std::size_t>(size), '\0');
  // An empty file succeeds without a read, leaving `out` empty.
  return size == 0 || file->ReadAt(0, out.data(), out.size());
}

bool FolderExactly(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace corvanta::ot
