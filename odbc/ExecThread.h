#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace corvanta {

// The worker thread of one statement (or of a connect): runs the driver calls handed over by
// Start one at a time and stores each return code (SQL_ERROR when the call raises) into its
// result cell. The cell is an atomic 32-bit integer, stored after the call has returned and
// read with at least acquire order, so whatever the driver did on the worker is visible once
// the result is. Both sides spin briefly before they sleep: a statement on a near server is
// over in less time than a sleeping thread takes to wake, on a busy machine many times less. The constructor starts the thread
// (and throws std::system_error when none can be made); the destructor ends it.
class TMyThread {
 public:
  static constexpr std::int32_t kPending = -99;  // no ODBC return code
  using Call = std::function<std::int32_t()>;

  TMyThread();
  ~TMyThread();
  TMyThread(const TMyThread&) = delete;
  TMyThread& operator=(const TMyThread&) = delete;

  // Hands one call to the worker (which owns it, with its own copies of what it captured);
  // the result is pending until it has run. Only when the previous result is in.
  void Start(Call call);
  std::int32_t Result() const { return FResult.load(); }
  // Waits until the result is in or the deadline has passed, spinning at most `spin` of it
  // before sleeping; true when it is in.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline, std::chrono::nanoseconds spin);

 private:
  void Execute();
  // Spins, then sleeps, until ready() or the deadline; sleeps without end for the maximum.
  // While spinning it lets other threads run whenever giveWay() says so.
  template <typename Ready, typename GiveWay>
  bool Await(Ready ready, std::chrono::steady_clock::time_point deadline, std::chrono::nanoseconds spin,
             GiveWay giveWay);
  // Wakes the other side when it sleeps; a lock and a system call otherwise saved.
  void Wake();

  std::atomic<std::int32_t> FResult{kPending};
  std::atomic<bool> FHasCall{false};
  std::atomic<bool> FQuit{false};
  std::atomic<int> FSleepers{0};    // threads asleep (or about to be) on FChanged
  std::atomic<int> FWorkerCpu{-1};  // the processor the worker last ran on
  std::mutex FMutex;
  std::condition_variable FChanged;
  Call FCall;
  std::thread FThread;
};

}  // namespace corvanta
