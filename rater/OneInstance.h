#pragma once
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace corvanta {

// The single-instance guard, one per user: the user's first instance holds a lock of the given
// name and listens on a local socket of that name; a later start asks it to show its window
// and ends.
class TOneInstance : public QObject {
  Q_OBJECT
 public:
  explicit TOneInstance(const QString& name, QObject* parent = nullptr);
  ~TOneInstance() override;

  // True when no other instance runs: this one now holds the lock and listens. False when
  // one does; it has been asked to show its window.
  bool Acquire();
  bool Held() const { return lock_ != nullptr; }
  const QString& Name() const { return name_; }

  // The guard's name for this program: its executable's file name in upper case.
  static QString ProgramName();

 signals:
  // A later start asked this instance to show its window.
  void ActivateRequested();

 private:
  void OnConnection();

  QString name_;
  QString key_;  // the name made the user's own
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace corvanta
