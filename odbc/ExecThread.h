#pragma once
#include <sql.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace corvanta {

// The worker thread of one statement: runs its SQLExecDirect calls one at a time, each
// handed over by Start, and stores each return code (SQL_ERROR when the call raises) into
// its result cell. The cell is an atomic 32-bit integer, stored with release order after
// the call has returned and read with acquire order, so whatever the driver did on the
// worker is visible once the result is. The constructor starts the thread (and throws
// std::system_error when none can be made); the destructor ends it.
class TMyThread {
 public:
  static constexpr std::int32_t kPending = -99;  // no ODBC return code

  TMyThread();
  ~TMyThread();
  TMyThread(const TMyThread&) = delete;
  TMyThread& operator=(const TMyThread&) = delete;

  // Hands one execution to the worker; the result is pending until it has run. Only when
  // the previous result is in.
  void Start(SQLHSTMT statement, std::string sql);
  std::int32_t Result() const { return FResult.load(std::memory_order_acquire); }
  // Waits until the result is in or the time is up; true when it is in.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  void Execute();

  std::mutex FMutex;
  std::condition_variable FChanged;  // a job handed over, a result stored, or the end asked
  std::atomic<std::int32_t> FResult{kPending};
  bool FHasJob = false;
  bool FQuit = false;
  SQLHSTMT FStmt = nullptr;
  std::string FSQL;  // the worker's own copy of the text
  std::thread FThread;
};

}  // namespace corvanta
