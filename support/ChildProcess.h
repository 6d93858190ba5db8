#pragma once
#include <string>
#include <vector>

namespace corvanta {

// Starts the program file (a path, not looked up on PATH) with the arguments as its
// argument vector (no shell, so blanks and quotes in them are plain characters), in
// `folder` as its current folder, with standard input, output and error on /dev/null, no
// other open file of this process, and default signal handling; then waits for it without
// a time limit. True when it was started, and it has then ended; its exit status is not
// examined. False when it could not be started (no such file, not executable, no folder).
bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder);

}  // namespace corvanta
