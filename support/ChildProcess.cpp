#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace corvanta {
namespace {

using Clock = std::chrono::steady_clock;

// Where no process descriptor can be had, the wait looks at the child this often.
constexpr int kCheckEveryMs = 50;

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

// A started child: its process descriptor (readable once it has ended) where the kernel
// gives one, and the child reaped however the wait ends.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid), pidfd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
  ~Child() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }  // ECHILD: reaped elsewhere (SIGCHLD ignored); it has ended all the same
    if (pidfd_ >= 0) ::close(pidfd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  enum class Woke { Ended, Stop, Timeout };
  // Sleeps until the child has ended, stopFd (when >= 0) is readable, or timeoutMs (-1: no
  // limit) has passed. The child is not reaped, so its id and group stay its own.
  Woke Wait(int stopFd, int timeoutMs) const {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
      int slice = timeoutMs < 0 ? -1 : Remaining(until);
      if (pidfd_ < 0) {
        if (Ended()) return Woke::Ended;
        if (slice < 0 || slice > kCheckEveryMs) slice = kCheckEveryMs;
      }
      pollfd fds[2] = {{pidfd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
      const int n = ::poll(fds, 2, slice);
      if (n < 0 && errno != EINTR) return Woke::Ended;  // cannot wait: nothing more to be done
      if (n > 0 && fds[0].revents != 0) return Woke::Ended;
      if (n > 0 && fds[1].revents != 0) return Woke::Stop;
      if (pidfd_ < 0 && Ended()) return Woke::Ended;
      if (timeoutMs >= 0 && Remaining(until) == 0) return Woke::Timeout;
    }
  }
  // The signal to the child's process group, and to the child itself should it have left it.
  void Signal(int sig) const {
    ::kill(-pid_, sig);
    ::kill(pid_, sig);
  }

 private:
  static int Remaining(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  }
  bool Ended() const {
    siginfo_t info = {};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
    return info.si_pid != 0;
  }

  pid_t pid_;
  int pidfd_;
};

// Starts the program as RunAndWait describes; -1 when it could not be started.
pid_t Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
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
    return -1;
  // A window program may block or ignore signals; the child starts with the defaults. Its own
  // process group takes whatever it starts when it is stopped, and keeps a Ctrl-C meant for
  // this program from reaching it past this program's own rule.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  if (posix_spawnattr_setsigmask(&s.attr, &none) != 0 || posix_spawnattr_setsigdefault(&s.attr, &all) != 0 ||
      posix_spawnattr_setpgroup(&s.attr, 0) != 0 ||
      posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP) != 0)
    return -1;

  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &s.actions, &s.attr, argv.data(), environ) != 0) return -1;
  return pid;
}

}  // namespace

bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder) {
  return RunAndWaitUnlessStopped(program, arguments, folder, -1) == ChildRun::Ended;
}

ChildRun RunAndWaitUnlessStopped(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& folder, int stopFd, std::chrono::milliseconds grace) {
  const pid_t pid = Start(program, arguments, folder);
  if (pid < 0) return ChildRun::NotStarted;
  const Child child(pid);
  if (child.Wait(stopFd, -1) == Child::Woke::Ended) return ChildRun::Ended;
  child.Signal(SIGTERM);
  if (child.Wait(-1, static_cast<int>(grace.count())) != Child::Woke::Ended) {
    child.Signal(SIGKILL);
    child.Wait(-1, -1);
  }
  // Whatever else of its group outlived it goes too; the unreaped child keeps the group's id.
  child.Signal(SIGKILL);
  return ChildRun::Stopped;
}

}  // namespace corvanta
