#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace corvanta {

// The worker thread of a connection: runs the driver calls handed over by Start one at a
// time and stores each return code (SQL_ERROR when the call raises) into its result cell.
// The cell is an atomic 32-bit integer, stored after the call has returned and read with at
// least acquire order, so whatever the driver did on the worker is visible once the result
// is. Neither side spins: each sleeps until the other signals. The constructor starts the
// thread (and throws std::system_error when none can be made); the destructor ends it.
class TMyThread {
 public:
  static constexpr std::int32_t kPending = -99;  // no ODBC return code
  using Call = std::function<std::int32_t()>;

  TMyThread();
  ~TMyThread();
  TMyThread(const TMyThread&) = delete;
  TMyThread& operator=(const TMyThread&) = delete;

  // Hands one call to the worker (which owns it, with its own copies of what it captured);
  // the result is pending until it has run. Once the result is stored the worker calls
  // `stored` (when given), on the worker thread. Only when the previous result is in.
  void Start(Call call, std::function<void()> stored = {});
  std::int32_t Result() const { return FResult.load(); }
  // Sleeps until the result is in or the deadline has passed; true when it is in.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline);

 private:
  void Execute();

  std::atomic<std::int32_t> FResult{kPending};
  std::mutex FMutex;
  std::condition_variable FCallReady;    // a call or the end was handed over
  std::condition_variable FResultReady;  // a result was stored
  bool FHasCall = false;                 // under FMutex
  bool FQuit = false;                    // under FMutex
  Call FCall;
  std::function<void()> FStored;
  std::thread FThread;
};

}  // namespace corvanta
