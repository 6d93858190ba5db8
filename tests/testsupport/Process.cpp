/*
 * Starts child programs with posix_spawnp and reduces their wait status to an exit code.
 * StartProgram returns a pid whose child stays a zombie until it is waited for; RunProgram chains
 * start and wait, and a failed start comes out as -1 because WaitProgram turns away pids of 0 or
 * below.
 */
#include "testsupport/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace corvanta::test {

pid_t StartProgram(const std::vector<std::string>& argv, const std::string& stdinPath,
                   const std::string& outputPath, const std::string& errorPath) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string in = stdinPath.empty() ? "/dev/null" : stdinPath;
  const std::string out = outputPath.empty() ? "/dev/null" : outputPath;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order added, so descriptor 1 is already open when 2 becomes a copy of
  // it; the two then share one file offset and do not overwrite each other.
  if (errorPath.empty())
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

int WaitProgram(pid_t pid) {
  // waitpid takes -1 as "any child" and would reap one that belongs to another caller.
  if (pid <= 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& stdinPath,
               const std::string& outputPath, const std::string& errorPath) {
  return WaitProgram(StartProgram(argv, stdinPath, outputPath, errorPath));
}

}  // namespace corvanta::test
