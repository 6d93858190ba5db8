#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace corvanta::test {

// Starts a program with its arguments (no shell, looked up on PATH): standard input from
// `stdinPath` (or /dev/null), standard output to `outputPath` (or /dev/null) and standard
// error to `errorPath` (empty: with the output). The child's pid, or -1 when it could not
// be started; the caller waits for it.
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& stdinPath = "",
                   const std::string& outputPath = "", const std::string& errorPath = "");

// Waits for a started program; its exit code, or -1 when it did not exit normally.
int WaitProgram(pid_t pid);

// StartProgram and WaitProgram in one; -1 when it could not be started.
int RunProgram(const std::vector<std::string>& argv, const std::string& stdinPath = "",
               const std::string& outputPath = "", const std::string& errorPath = "");

}  // namespace corvanta::test
