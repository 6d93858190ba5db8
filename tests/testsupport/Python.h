#pragma once
#include <string>
#include <vector>

namespace corvanta::test {

// Runs a Python script with Debian's interpreter (/usr/bin/python3, which has the
// distribution's modules such as dbf and dbfread). Gives its standard output; sets
// `status` to its exit status (-1 when it could not be started).
std::string RunPython(const std::string& script, const std::vector<std::string>& args, int& status);

}  // namespace corvanta::test
