/*
 * Runs queued calls on one worker thread and reports their progress by a running count. Posting,
 * holding, waiting and quitting all meet under one mutex, while the count and the last result are
 * atomics that can be read without it. A wait leaves its target count in a single slot, which the
 * worker checks after each call, so one wait can be pending at a time.
 */
#include "odbc/ExecThread.h"

#include <sql.h>

namespace corvanta {

namespace {

bool Failed(std::int32_t rc) { return rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA; }

}  // namespace

// FThread is declared last, so the mutex, queue and flags exist before Execute starts to use them.
TMyThread::TMyThread(std::function<void()> wake) : FWake(std::move(wake)), FThread([this] { Execute(); }) {}

TMyThread::~TMyThread() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FQueue.clear();
    FQuit = true;
  }
  // Wakes a held worker too, since the quit flag ends its wait whatever the hold.
  FCallReady.notify_one();
  FThread.join();
}

std::uint64_t TMyThread::Post(Call call, bool holdOnFailure) {
  bool idle = false;
  std::uint64_t ticket = 0;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FQueue.push_back({std::move(call), holdOnFailure});
    ticket = ++FPosted;
    // A held worker also has FIdle set, but a new call cannot start it, so it is not signalled.
    idle = FIdle && !FHeld;
  }
  // A busy worker finds the call when it looks next: no signal, no system call.
  if (idle) FCallReady.notify_one();
  return ticket;
}

bool TMyThread::ReachedLocked(std::uint64_t count) const {
  return FHeld || FCompleted.load(std::memory_order_relaxed) >= count;
}

bool TMyThread::Held() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FHeld;
}

bool TMyThread::Reached(std::uint64_t count) const {
  if (Completed() >= count) return true;
  return Held();
}

bool TMyThread::WaitUntil(std::uint64_t count, Clock::time_point deadline) {
  if (Completed() >= count) return true;
  std::unique_lock<std::mutex> lock(FMutex);
  FWakeAt = count;
  const bool reached = FResultReady.wait_until(lock, deadline, [&] { return ReachedLocked(count); });
  // Cleared after a timeout as well, or a later completion would signal a wait that has ended.
  FWakeAt = kNever;
  return reached;
}

bool TMyThread::ArmWake(std::uint64_t count) {
  std::lock_guard<std::mutex> lock(FMutex);
  if (ReachedLocked(count)) return true;
  FWakeAt = count;
  FWindowArmed = true;
  return false;
}

void TMyThread::Disarm() {
  std::lock_guard<std::mutex> lock(FMutex);
  FWakeAt = kNever;
  FWindowArmed = false;
}

void TMyThread::Release() {
  bool go = false;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // With an empty queue no signal is needed: the next Post finds the worker idle and no longer
    // held.
    go = FHeld && !FQueue.empty();
    FHeld = false;
  }
  if (go) FCallReady.notify_one();
}

std::uint64_t TMyThread::DropQueued() {
  std::lock_guard<std::mutex> lock(FMutex);
  const std::uint64_t dropped = FQueue.size();
  FQueue.clear();
  // Keeps tickets in step with the completed count: with 5 posted, 2 completed and 3 dropped, the
  // next ticket is 3.
  FPosted -= dropped;
  FHeld = false;
  return dropped;
}

void TMyThread::Execute() {
  std::unique_lock<std::mutex> lock(FMutex);
  for (;;) {
    FIdle = true;
    FCallReady.wait(lock, [this] { return FQuit || (!FQueue.empty() && !FHeld); });
    FIdle = false;
    if (FQuit) return;
    TJob job = std::move(FQueue.front());
    FQueue.pop_front();
    lock.unlock();
    std::int32_t rc = SQL_ERROR;
    try {
      rc = job.call();
    } catch (...) {
      rc = SQL_ERROR;
    }
    job.call = nullptr;  // what it captured goes before the result is published
    lock.lock();
    // Stored before the count, so a thread that sees the new count also sees this result or a
    // later one.
    FResult.store(rc, std::memory_order_release);
    FCompleted.fetch_add(1, std::memory_order_release);
    if (job.holdOnFailure && Failed(rc)) FHeld = true;
    // Only a wait whose condition is now met is signalled, once.
    if (FWakeAt != kNever && ReachedLocked(FWakeAt)) {
      FWakeAt = kNever;
      const bool window = FWindowArmed;
      FWindowArmed = false;
      // Unlocked so that the woken thread and the hook can take the mutex. A call posted meanwhile
      // is not lost, because the wait tests the queue before it sleeps.
      lock.unlock();
      FResultReady.notify_one();
      if (window && FWake) FWake();
      lock.lock();
    }
  }
}

}  // namespace corvanta
