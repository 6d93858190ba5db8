#pragma once
#include <string>

// How a table's companion files are named: the table's path with another extension.
namespace corvanta::dbase::TablePaths {

// The path with its file name's extension replaced by `ext` (".fpt"), or with `ext`
// added when the file name has none. A dot in a folder name does not count.
std::string WithExtension(const std::string& path, const std::string& ext);
// The path with ".dbf" added unless it ends with ".dbf" (in any case).
std::string TableFile(const std::string& path);

}  // namespace corvanta::dbase::TablePaths
