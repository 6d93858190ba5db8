/*
 * Fills LocalTime from the system clock or from given parts; both ways add 1 to a library weekday
 * that counts from 0 at Sunday, so a Saturday's 6 is stored as 7.
 */
#include "support/Clock.h"

#include <chrono>
#include <ctime>

namespace corvanta {

LocalTime SystemClock::Now() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // time_t holds whole seconds, so the milliseconds are taken from the same reading.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTime lt;
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.millisecond = static_cast<int>(ms);
  lt.dayOfWeek = tm.tm_wday + 1;
  return lt;
}

std::shared_ptr<const Clock> SystemClock::Shared() {
  static const auto clock = std::make_shared<const SystemClock>();
  return clock;
}

LocalTime MakeLocalTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  using namespace std::chrono;
  const sys_days d = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                    std::chrono::day{static_cast<unsigned>(day)}};
  LocalTime lt{year, month, day, hour, minute, second, millisecond, 0};
  lt.dayOfWeek = static_cast<int>(weekday{d}.c_encoding()) + 1;
  return lt;
}

}  // namespace corvanta
