#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace corvanta {

// The worker thread of a connection: runs the driver calls handed over by Post one at a
// time, in the order given, while the interface thread goes on. Calls are counted: the n-th
// call posted has ticket n, and Completed() says how many have run. A call posted with
// holdOnFailure that fails (any code but SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA)
// holds the worker before the next call until Release, so that what the driver keeps of
// that failure stays for the interface thread to read. Completion is published under the
// worker's mutex after the call has returned, so whatever the driver did on the worker is
// visible once Completed() counts it. Neither side spins: each sleeps until the other
// signals, and the worker signals only a wait whose condition it has met. The constructor
// starts the thread (and throws std::system_error when none can be made); the destructor
// drops the calls not yet begun and ends it after the running one.
class TMyThread {
 public:
  static constexpr std::int32_t kPending = -99;  // no ODBC return code
  using Call = std::function<std::int32_t()>;
  using Clock = std::chrono::steady_clock;

  // wake (may be empty) is called on the worker when a wait armed by ArmWake is due.
  explicit TMyThread(std::function<void()> wake = {});
  ~TMyThread();
  TMyThread(const TMyThread&) = delete;
  TMyThread& operator=(const TMyThread&) = delete;

  // Queues call (which the worker owns, with its own copies of what it captured) behind
  // those already posted; its ticket.
  std::uint64_t Post(Call call, bool holdOnFailure = false);
  std::uint64_t Posted() const { return FPosted; }
  std::uint64_t Completed() const { return FCompleted.load(std::memory_order_acquire); }
  // The code of the call that completed last (SQL_ERROR when it raised).
  std::int32_t Result() const { return FResult.load(std::memory_order_acquire); }
  // A failed holding call has stopped the worker.
  bool Held() const;
  // Reached: `count` calls have completed, or the worker holds.
  bool Reached(std::uint64_t count) const;
  // Sleeps until Reached(count) or the deadline; true when reached.
  bool WaitUntil(std::uint64_t count, Clock::time_point deadline);
  // True when Reached(count) already; otherwise arms the wake hook for it, once. Disarm
  // after the wait.
  bool ArmWake(std::uint64_t count);
  void Disarm();
  // Lets a held worker go on with the calls behind the failed one.
  void Release();
  // Drops the calls not yet begun (they never run and are no longer counted as posted) and
  // lets a held worker go; how many were dropped.
  std::uint64_t DropQueued();

 private:
  struct TJob {
    Call call;
    bool holdOnFailure;
  };
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
  void Execute();
  bool ReachedLocked(std::uint64_t count) const;

  std::function<void()> FWake;
  std::atomic<std::int32_t> FResult{kPending};
  std::atomic<std::uint64_t> FCompleted{0};
  mutable std::mutex FMutex;
  std::condition_variable FCallReady;    // a call, a release or the end
  std::condition_variable FResultReady;  // a wait's condition was met
  std::deque<TJob> FQueue;               // under FMutex
  std::uint64_t FPosted = 0;             // under FMutex; written by the interface thread only
  std::uint64_t FWakeAt = kNever;        // under FMutex: the count a wait sleeps for
  bool FWindowArmed = false;             // under FMutex: that wait is the wake hook's
  bool FHeld = false;                    // under FMutex
  bool FIdle = false;                    // under FMutex: the worker sleeps for a call
  bool FQuit = false;                    // under FMutex
  std::thread FThread;
};

}  // namespace corvanta
