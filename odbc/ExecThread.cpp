#include "odbc/ExecThread.h"

#include <sql.h>

namespace corvanta {

TMyThread::TMyThread() : FThread([this] { Execute(); }) {}

TMyThread::~TMyThread() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FQuit = true;
  }
  FCallReady.notify_one();
  FThread.join();
}

void TMyThread::Start(Call call, std::function<void()> stored) {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FCall = std::move(call);
    FStored = std::move(stored);
    FResult.store(kPending);
    FHasCall = true;
  }
  FCallReady.notify_one();
}

bool TMyThread::WaitUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(FMutex);
  return FResultReady.wait_until(lock, deadline, [this] { return FResult.load() != kPending; });
}

void TMyThread::Execute() {
  std::unique_lock<std::mutex> lock(FMutex);
  for (;;) {
    FCallReady.wait(lock, [this] { return FHasCall || FQuit; });
    if (FQuit) return;
    FHasCall = false;
    const Call call = std::move(FCall);
    const std::function<void()> stored = std::move(FStored);
    lock.unlock();
    std::int32_t rc = SQL_ERROR;
    try {
      rc = call();
    } catch (...) {
      rc = SQL_ERROR;
    }
    lock.lock();
    FResult.store(rc);
    lock.unlock();
    FResultReady.notify_one();
    // The interface thread may already be on its way; a late signal only makes its next
    // wait look once more.
    if (stored) stored();
    lock.lock();
  }
}

}  // namespace corvanta
