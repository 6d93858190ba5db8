#include "rater/OneInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <unistd.h>

namespace corvanta {

namespace {

// The lock and the socket are the user's own, as a session's named lock is: another user's
// instance (whose files in the shared temporary folder this user may not even open) neither
// stops this one nor is asked to show its window.
QString PerUser(const QString& name) { return name + "-" + QString::number(::getuid()); }

}  // namespace

TOneInstance::TOneInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name), key_(PerUser(name)) {}

TOneInstance::~TOneInstance() = default;

QString TOneInstance::ProgramName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper();
}

bool TOneInstance::Acquire() {
  if (lock_) return true;
  auto lock = std::make_unique<QLockFile>(QDir(QDir::tempPath()).filePath(key_ + ".lock"));
  // A lock left by an instance that died is taken over (QLockFile checks its process id).
  if (lock->tryLock(0)) {
    lock_ = std::move(lock);
    QLocalServer::removeServer(key_);
    server_ = new QLocalServer(this);
    connect(server_, &QLocalServer::newConnection, this, &TOneInstance::OnConnection);
    server_->listen(key_);
    return true;
  }
  QLocalSocket socket;
  socket.connectToServer(key_);
  if (socket.waitForConnected(2000)) {
    socket.write("show\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
  }
  return false;
}

void TOneInstance::OnConnection() {
  while (QLocalSocket* s = server_->nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    emit ActivateRequested();
  }
}

}  // namespace corvanta
