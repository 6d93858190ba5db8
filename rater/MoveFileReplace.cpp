#include <filesystem>

#include "support/AsciiCase.h"
#include "rater/RaterCore.h"
#include "support/FileSys.h"

namespace corvanta {

namespace {

std::string TrimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// Two spellings of one file ("a//b", a linked folder): deleting the target would delete the source.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(FileSys::Resolve(a), FileSys::Resolve(b), ec) && !ec;
}

}  // namespace

void TRaterCore::MoveFileReplace(const std::string& source, const std::string& target) {
  if (EqualNoCase(TrimBlanks(source), TrimBlanks(target)) || SameFile(source, target)) return;
  // Neither result counts: a missing source still clears the target, a failed move keeps the source.
  FileSys::DeleteFile(target);
  FileSys::MoveFile(source, target, true);
}

}  // namespace corvanta
