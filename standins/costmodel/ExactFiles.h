#pragma once
#include <string>

namespace corvanta::ot {

// The program opens the paths it is given exactly as given, like any program on Linux: a
// name that differs from the file's in letter case names no file. (The rater's own file
// layer matches names without regard to case; the program must not.)

// Whole regular file into `out`; false when there is none at exactly that path or it
// cannot be read.
bool ReadExactly(const std::string& path, std::string& out);

// True when exactly that path is a folder.
bool FolderExactly(const std::string& path);

}  // namespace corvanta::ot
