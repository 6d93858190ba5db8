/*
 * Carries a process signal over to the event loop. The handler writes one byte to one end of a
 * socket pair; the notifier on the other end has OnReadable drain it and emit EndRequested. The
 * handler finds the write end in a file-level variable, set before the handlers go in.
 */
#include "rater/SessionEnd.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace corvanta {

namespace {

constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
// The write end of the pipe for the signal handler; only async-signal-safe state lives here.
volatile sig_atomic_t gWriteFd = -1;

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  if (gWriteFd >= 0) {
    const ssize_t n = ::write(gWriteFd, &byte, 1);
    (void)n;  // a full pipe already holds a pending request
  }
  errno = saved;
}

}  // namespace

TSessionEnd::TSessionEnd(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds_) != 0) return;
  gWriteFd = fds_[0];
  notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TSessionEnd::OnReadable);
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &previous_[i]);
}

TSessionEnd::~TSessionEnd() {
  if (fds_[0] < 0) return;
  // Handlers go back first, so no later signal can write to a descriptor that is being closed.
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  gWriteFd = -1;
  delete notifier_;
  ::close(fds_[0]);
  ::close(fds_[1]);
}

void TSessionEnd::OnReadable() {
  char buf[64];
  // Signals taken in one go, say SIGHUP then SIGTERM, give one EndRequested.
  bool any = false;
  while (::read(fds_[1], buf, sizeof buf) > 0) any = true;
  if (any) emit EndRequested();
}

}  // namespace corvanta
