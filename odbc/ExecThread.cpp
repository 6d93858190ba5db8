#include "odbc/ExecThread.h"

#include "odbc/ODBCDef.h"

namespace corvanta {

void TResultCell::Store(std::int32_t value) {
  {
    // Stored under the lock, so a waiter cannot miss it between its check and its sleep.
    std::lock_guard<std::mutex> lock(FMutex);
    FValue.store(value, std::memory_order_release);
  }
  FStored.notify_all();
}

bool TResultCell::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(FMutex);
  return FStored.wait_for(lock, timeout, [this] { return Load() != kPending; });
}

TMyThread::TMyThread(TResultCell& result, SQLHSTMT statement, std::string sql)
    : FStmt(statement), FSQL(std::move(sql)), FResult(result), FThread([this] { Execute(); }) {}

TMyThread::~TMyThread() { WaitFor(); }

void TMyThread::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

void TMyThread::Execute() {
  std::int32_t rc = SQL_ERROR;
  try {
    rc = ODBCEntryPoints.SQLExecDirect(FStmt, reinterpret_cast<SQLCHAR*>(FSQL.data()), SQL_NTS);
  } catch (...) {
    rc = SQL_ERROR;
  }
  FResult.Store(rc);
}

}  // namespace corvanta
