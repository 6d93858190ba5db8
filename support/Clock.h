#pragma once
#include <functional>
#include <memory>

namespace corvanta {

// A local date and time as the program shows and stamps it.
struct LocalTime {
  int year = 0;        // four digits
  int month = 0;       // 1-12
  int day = 0;         // 1-31
  int hour = 0;        // 0-23
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 0;   // 1 = Sunday ... 7 = Saturday
};

// The one way the program reads the local clock; tests hand in a ManualClock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
};

// The system's local time.
class SystemClock : public Clock {
 public:
  LocalTime Now() const override;
  // A shared instance for objects that were handed no clock.
  static std::shared_ptr<const Clock> Shared();
};

// A clock that stands where a test puts it.
class ManualClock : public Clock {
 public:
  explicit ManualClock(LocalTime t = {}) : now_(t) {}
  LocalTime Now() const override { return now_; }
  void Set(const LocalTime& t) { now_ = t; }

 private:
  LocalTime now_;
};

// Builds a LocalTime from its parts, computing the day of the week.
LocalTime MakeLocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0);

}  // namespace corvanta
