#include "odbc/ExecThread.h"

#include <sql.h>

namespace corvanta {

namespace {

using Clock = std::chrono::steady_clock;

// After a result, the worker looks for the next call this long before it sleeps: the
// export hands over its next row within microseconds.
constexpr std::chrono::microseconds kWorkerSpin{500};

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

TMyThread::TMyThread() : FThread([this] { Execute(); }) {}

TMyThread::~TMyThread() {
  FQuit.store(true);
  Wake();
  FThread.join();
}

template <typename Ready>
bool TMyThread::Await(Ready ready, Clock::time_point deadline, std::chrono::nanoseconds spin) {
  const auto start = Clock::now();
  const auto spinEnd = deadline - start < spin ? deadline : start + spin;
  for (unsigned round = 0;; ++round) {
    if (ready()) return true;
    if ((round & 63) == 63) {
      if (Clock::now() >= spinEnd) break;
      // On a busy machine the other side may need this core.
      std::this_thread::yield();
    }
    Relax();
  }
  if (deadline <= Clock::now()) return ready();
  // Counted before the last look: a side that stores after that look sees the sleeper and
  // wakes it under the lock, so no wake-up is lost between the look and the sleep.
  FSleepers.fetch_add(1);
  bool result;
  {
    std::unique_lock<std::mutex> lock(FMutex);
    if (deadline == Clock::time_point::max()) {
      FChanged.wait(lock, ready);
      result = true;
    } else {
      result = FChanged.wait_until(lock, deadline, ready);
    }
  }
  FSleepers.fetch_sub(1);
  return result;
}

void TMyThread::Wake() {
  if (FSleepers.load() == 0) return;
  { std::lock_guard<std::mutex> lock(FMutex); }
  FChanged.notify_all();
}

void TMyThread::Start(Call call) {
  FCall = std::move(call);
  FResult.store(kPending);
  FHasCall.store(true);
  Wake();
}

bool TMyThread::WaitUntil(Clock::time_point deadline, std::chrono::nanoseconds spin) {
  return Await([this] { return FResult.load() != kPending; }, deadline, spin);
}

void TMyThread::Execute() {
  for (;;) {
    Await([this] { return FHasCall.load() || FQuit.load(); }, Clock::time_point::max(), kWorkerSpin);
    if (FQuit.load()) return;
    FHasCall.store(false);
    std::int32_t rc = SQL_ERROR;
    {
      const Call call = std::move(FCall);
      try {
        rc = call();
      } catch (...) {
        rc = SQL_ERROR;
      }
    }
    FResult.store(rc);
    Wake();
  }
}

}  // namespace corvanta
