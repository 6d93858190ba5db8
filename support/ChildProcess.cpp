#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace corvanta {
namespace {

// The spawn settings, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
};

}  // namespace

bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  SpawnSetup s;
  if (posix_spawn_file_actions_addchdir_np(&s.actions, folder.c_str()) != 0 ||
      posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_addopen(&s.actions, 1, "/dev/null", O_WRONLY, 0) != 0 ||
      posix_spawn_file_actions_adddup2(&s.actions, 1, 2) != 0 ||
      posix_spawn_file_actions_addclosefrom_np(&s.actions, 3) != 0)
    return false;
  // A window program may block or ignore signals; the child starts with the defaults.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  if (posix_spawnattr_setsigmask(&s.attr, &none) != 0 || posix_spawnattr_setsigdefault(&s.attr, &all) != 0 ||
      posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0)
    return false;

  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &s.actions, &s.attr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) break;  // reaped elsewhere (SIGCHLD ignored): it has ended all the same
  }
  return true;
}

}  // namespace corvanta
