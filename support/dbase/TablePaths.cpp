/*
 * Builds companion file paths purely by editing the text, without looking at the disk.
 */
#include "support/AsciiCase.h"
#include "support/dbase/TablePaths.h"

#include "support/FileSys.h"

namespace corvanta::dbase::TablePaths {
namespace {

// Position of the file name's '.', or npos.
std::size_t ExtensionDot(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // In a.b/items the dot at 1 lies before the slash at 3, so the file name has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
  return dot;
}

}  // namespace

std::string WithExtension(const std::string& path, const std::string& ext) {
  const std::size_t dot = ExtensionDot(path);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

std::string TableFile(const std::string& path) {
  // The length test keeps size() - 4 from wrapping on short paths.
  const bool hasDbf = path.size() >= 4 && EqualNoCase(path.substr(path.size() - 4), ".dbf");
  return hasDbf ? path : path + ".dbf";
}

}  // namespace corvanta::dbase::TablePaths
