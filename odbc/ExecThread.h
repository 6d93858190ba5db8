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

// The return code of one threaded execution: stored once by the worker (release order),
// read by the interface thread (acquire order), which can wait for it with a time limit.
class TResultCell {
 public:
  static constexpr std::int32_t kPending = -99;  // no ODBC return code

  void Store(std::int32_t value);
  std::int32_t Load() const { return FValue.load(std::memory_order_acquire); }
  // Waits until a value is stored or the time is up; true when one is stored.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  std::atomic<std::int32_t> FValue{kPending};
  std::mutex FMutex;
  std::condition_variable FStored;
};

// A worker thread that runs one SQLExecDirect and stores its return code (SQL_ERROR when
// the call raises) into the result cell. Started by the constructor (which throws
// std::system_error when no thread can be made); the destructor waits for it to end.
class TMyThread {
 public:
  TMyThread(TResultCell& result, SQLHSTMT statement, std::string sql);
  ~TMyThread();
  TMyThread(const TMyThread&) = delete;
  TMyThread& operator=(const TMyThread&) = delete;

  // Waits until the worker has ended.
  void WaitFor();

 private:
  void Execute();

  SQLHSTMT FStmt;
  std::string FSQL;  // the worker's own copy of the text
  TResultCell& FResult;
  std::thread FThread;
};

}  // namespace corvanta
