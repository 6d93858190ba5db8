#include "support/AsciiCase.h"

#include <gtest/gtest.h>

using namespace corvanta;

TEST(AsciiCase, OnlyAsciiLettersChange) {
  EXPECT_EQ(AsciiUpper("abc12_z"), "ABC12_Z");
  EXPECT_EQ(AsciiLower("BID7Head.DBF"), "bid7head.dbf");
  // Windows-1252 letters such as 0xE9 and 0xC9 stay as they are, whatever the locale.
  EXPECT_EQ(AsciiUpper("qu\xe9" "bec"), "QU\xe9" "BEC");
  EXPECT_EQ(AsciiLower("\xc9T\xc9"), "\xc9t\xc9");
  EXPECT_TRUE(EqualNoCase("Uspostal.CDX", "USpostal.cdx"));
  EXPECT_FALSE(EqualNoCase("\xe9", "\xc9"));
  EXPECT_FALSE(EqualNoCase("ab", "abc"));
}
