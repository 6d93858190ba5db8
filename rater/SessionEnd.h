#pragma once
#include <QObject>
#include <csignal>

class QSocketNotifier;

namespace corvanta {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the interface thread (through a
// self-pipe), so the end of a session goes through the window's Close rule. One at a time;
// the previous signal handlers come back when it goes.
class TSessionEnd : public QObject {
  Q_OBJECT
 public:
  explicit TSessionEnd(QObject* parent = nullptr);
  ~TSessionEnd() override;

  // Readable from the first signal until the interface thread has taken it (-1 when the pipe
  // could not be made): a wait that handles no events can watch it.
  int SignalFd() const { return fds_[1]; }

 signals:
  void EndRequested();

 private:
  void OnReadable();

  int fds_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previous_[3] = {};
};

}  // namespace corvanta
