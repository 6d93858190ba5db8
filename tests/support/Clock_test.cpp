/*
 * Checks that weekdays are numbered from 1 for Sunday to 7 for Saturday, and that the system clock
 * gives plausible values.
 */
#include "support/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, DayOfWeekCountsFromSunday) {
  EXPECT_EQ(corvanta::MakeLocalTime(2012, 3, 18).dayOfWeek, 1);  // a Sunday
  EXPECT_EQ(corvanta::MakeLocalTime(2012, 3, 21).dayOfWeek, 4);
  EXPECT_EQ(corvanta::MakeLocalTime(2012, 3, 24).dayOfWeek, 7);
  const auto now = corvanta::SystemClock().Now();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.dayOfWeek, 1);
  EXPECT_LE(now.dayOfWeek, 7);
}
