#include "odbc/ExecThread.h"

#include "odbc/ODBCDef.h"

namespace corvanta {

TMyThread::TMyThread() : FThread([this] { Execute(); }) {}

TMyThread::~TMyThread() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FQuit = true;
  }
  FChanged.notify_all();
  FThread.join();
}

void TMyThread::Start(SQLHSTMT statement, std::string sql) {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FStmt = statement;
    FSQL = std::move(sql);
    FResult.store(kPending, std::memory_order_relaxed);
    FHasJob = true;
  }
  FChanged.notify_all();
}

bool TMyThread::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(FMutex);
  return FChanged.wait_for(lock, timeout, [this] { return Result() != kPending; });
}

void TMyThread::Execute() {
  std::unique_lock<std::mutex> lock(FMutex);
  for (;;) {
    FChanged.wait(lock, [this] { return FHasJob || FQuit; });
    if (FQuit) return;
    FHasJob = false;
    const SQLHSTMT statement = FStmt;
    std::string sql = std::move(FSQL);
    lock.unlock();

    std::int32_t rc = SQL_ERROR;
    try {
      rc = ODBCEntryPoints.SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
    } catch (...) {
      rc = SQL_ERROR;
    }

    lock.lock();
    // Stored under the lock, so a waiter cannot miss it between its check and its sleep.
    FResult.store(rc, std::memory_order_release);
    FChanged.notify_all();
  }
}

}  // namespace corvanta
