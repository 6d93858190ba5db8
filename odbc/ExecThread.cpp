#include "odbc/ExecThread.h"

#include <sched.h>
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

template <typename Ready, typename GiveWay>
bool TMyThread::Await(Ready ready, Clock::time_point deadline, std::chrono::nanoseconds spin, GiveWay giveWay) {
  const auto start = Clock::now();
  const auto spinEnd = deadline - start < spin ? deadline : start + spin;
  for (unsigned round = 0;; ++round) {
    if (ready()) return true;
    if ((round & 63) == 63) {
      if (Clock::now() >= spinEnd) break;
      if (giveWay()) std::this_thread::yield();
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
  // Gives way only to a worker that ran on this processor: it wakes there when the server
  // answers and cannot store the result while this thread holds it. A yield on a busy
  // machine can cost a whole time slice of another program, so not otherwise.
  return Await([this] { return FResult.load() != kPending; }, deadline, spin,
               [this] { return FWorkerCpu.load(std::memory_order_relaxed) == ::sched_getcpu(); });
}

void TMyThread::Execute() {
  for (;;) {
    // The thread that hands over the next call may be waiting for this very processor.
    Await([this] { return FHasCall.load() || FQuit.load(); }, Clock::time_point::max(), kWorkerSpin,
          [] { return true; });
    if (FQuit.load()) return;
    FHasCall.store(false);
    FWorkerCpu.store(::sched_getcpu(), std::memory_order_relaxed);
    std::int32_t rc = SQL_ERROR;
    {
      const Call call = std::move(FCall);
      try {
        rc = call();
      } catch (...) {
        rc = SQL_ERROR;
      }
    }
    FWorkerCpu.store(::sched_getcpu(), std::memory_order_relaxed);
    FResult.store(rc);
    Wake();
  }
}

}  // namespace corvanta
