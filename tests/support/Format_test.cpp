/*
 * Compares Format's output with literal results, then checks that a placeholder and an argument
 * that do not fit each other raise FormatError instead of being converted.
 */
#include "support/Format.h"

#include <gtest/gtest.h>

#include <clocale>

using corvanta::Format;
using corvanta::FormatError;

TEST(Format, PlaceholdersTheProgramUses) {
  EXPECT_EQ(Format("%s - %s", "Rating", "bid7"), "Rating - bid7");
  EXPECT_EQ(Format("%d", -42), "-42");
  EXPECT_EQ(Format("[%3d]", 7), "[  7]");
  EXPECT_EQ(Format("%.2d:%.2d", 5, 30), "05:30");
  // For integers the precision is a least number of digits, filled with zeros; a minus sign is not
  // counted, so -7 becomes "-007".
  EXPECT_EQ(Format("%.3d", 45), "045");
  EXPECT_EQ(Format("%.10d", 123), "0000000123");
  EXPECT_EQ(Format("%.3d", -7), "-007");
  EXPECT_EQ(Format("[%15s]", "abc"), "[            abc]");
  EXPECT_EQ(Format("[%-5s]", "ab"), "[ab   ]");
  EXPECT_EQ(Format("%.3f", 2.0 / 3.0), "0.667");
  // Without a precision two decimals are written. The double nearest to 1.005 lies slightly below
  // it, hence "1.00" and not "1.01".
  EXPECT_EQ(Format("%f", 1.005), "1.00");
  // 2.5 is an exact tie and goes to the even digit.
  EXPECT_EQ(Format("%.0f", 2.5), "2");
  EXPECT_EQ(Format("%.1s", "xyz"), "x");
  EXPECT_EQ(Format("100%%"), "100%");
  EXPECT_EQ(Format("%s%d%s", std::string("/log/Tessaly"), 7, ".log"), "/log/Tessaly7.log");
  EXPECT_EQ(Format("%u", 4000000000u), "4000000000");
  EXPECT_EQ(Format("%x", 255), "FF");
}

TEST(Format, DecimalPointIgnoresLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the text the pointer leads to.
  const std::string saved = old ? old : "C";
  // Where neither locale is installed, the comma case is not tried.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    EXPECT_EQ(Format("%.3f", 12.5), "12.500");
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(corvanta::FormatFixed(-0.0001, 2), "0.00");
  EXPECT_EQ(corvanta::FormatFixed(1234.5, 1), "1234.5");
  // A long precision is written out, not dropped.
  EXPECT_EQ(Format("%.400f", 0.5), "0." + std::string("5") + std::string(399, '0'));
  // 1e300 has 301 digits before the point; the point and two decimals make 304.
  EXPECT_EQ(Format("%.2f", 1e300).size(), 304u);
}

TEST(Format, MismatchedArgumentsRaise) {
  EXPECT_THROW(Format("%d"), FormatError);
  EXPECT_THROW(Format("%s %s", "one"), FormatError);
  EXPECT_THROW(Format("%d", "text"), FormatError);
  EXPECT_THROW(Format("%s", 12), FormatError);
  EXPECT_THROW(Format("%.3f", 3), FormatError);
  EXPECT_THROW(Format("%d", 1.5), FormatError);
  EXPECT_THROW(Format("%q", 1), FormatError);
  EXPECT_THROW(Format("trailing %"), FormatError);
  try {
    Format("%d items", "x");
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "Format '%d items' invalid or incompatible with argument");
  }
}
