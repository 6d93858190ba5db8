/*
 * Checks the conversions between values and the bytes a table stores, without opening one.
 * Numbers, dates and logicals are run through tables of cases, where a refused input is marked by
 * a false flag, a null pointer or a zero character. The formatters write into a caller's buffer of
 * exactly the field width, so the tests build strings from an explicit length.
 */
#include "support/dbase/FieldCodec.h"
#include "support/dbase/KeyEncode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace codec = corvanta::dbase::FieldCodec;

namespace {

// Filling with '?' exposes a byte that FormatNumber fails to write.
std::string Format(double v, int width, int decimals) {
  std::string out(static_cast<std::size_t>(width), '?');
  codec::FormatNumber(v, width, decimals, out.data());
  return out;
}

}  // namespace

TEST(DbfCodec, NumbersAreRightAlignedAndRoundHalfAwayFromZero) {
  struct Case {
    double value;
    int width, decimals;
    const char* stored;
  } cases[] = {
      {12.5, 10, 2, "     12.50"}, {0.5, 5, 2, " 0.50"},     {-0.25, 6, 2, " -0.25"},
      {2.675, 6, 2, "  2.68"},     {-2.675, 6, 2, " -2.68"},  {0.125, 5, 2, " 0.13"},
      {7, 3, 0, "  7"},            {-0.004, 6, 2, "  0.00"},  {99.995, 6, 2, "100.00"},
      {999, 3, 0, "999"},          {1000, 3, 0, "***"},       {-10, 3, 0, "-10"},
      {-100, 3, 0, "***"},         {1e300, 20, 2, "********************"},
      {NAN, 4, 0, "****"},         {123456789012.0, 12, 0, "123456789012"},
      {9.5, 2, 0, "10"},           {0.0, 4, 1, " 0.0"},
  };
  // Rounding follows the decimal digits: 2.675 is slightly less in binary, yet gives 2.68. A
  // result rounded to zero loses its sign, as -0.004 shows, and the width is tested after
  // rounding, so 9.5 just fits two places as 10.
  for (const auto& c : cases) EXPECT_EQ(Format(c.value, c.width, c.decimals), c.stored) << c.value;
}

TEST(DbfCodec, IntegersAreStoredAsTheirNumberFormGivesThem) {
  const std::int32_t values[] = {0, 1, -1, 7, -10, 99, 100, 12345, -99999, 2147483647, -2147483647 - 1};
  const int widths[] = {1, 2, 3, 4, 6, 10, 12, 20};
  for (std::int32_t v : values)
    for (int width : widths)
      for (int decimals : {0, 1, 2, 9, 10, 19}) {
        // FormatNumber serves as the reference for FormatInteger. Every int32 is exact as a
        // double, so the conversion cannot cause a difference, even for combinations with more
        // decimals than width.
        std::string got(static_cast<std::size_t>(width), '?');
        codec::FormatInteger(v, width, decimals, got.data());
        EXPECT_EQ(got, Format(v, width, decimals)) << v << " " << width << "." << decimals;
      }
}

TEST(DbfCodec, NumberTextIsReadLikeVal) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"     12.50", true, 12.5}, {"-0.25", true, -0.25}, {"  +7 ", true, 7}, {".5", true, 0.5},
      {"5.", true, 5},           {"1e3", true, 1000},    {"12abc", true, 12}, {"", false, 0},
      {"   ", false, 0},         {"****", false, 0},     {"-", false, 0},     {"abc", false, 0},
  };
  for (const auto& c : cases) {
    // Starting at -1 shows that a refused text sets the value to 0. Reading stops at the first
    // character that cannot continue the number, so "12abc" gives 12.
    double v = -1;
    EXPECT_EQ(codec::ParseNumber(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(DbfCodec, DatesAcceptTheProgramsForms) {
  struct Case {
    const char* text;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {"20240229", "20240229"}, {"2024-02-29 10:11:12", "20240229"}, {"02/29/2024", "20240229"},
      {"12/31/99", "19991231"}, {"01/02/03", "20030102"},           {"", "        "},
      {"20230229", nullptr},    {"2024-13-01", nullptr},            {"garbage", nullptr},
      {"00000000", nullptr},
  };
  for (const auto& c : cases) {
    char out[8];
    // Slashed dates are month first, and two-digit years may fall in either century: 99 is 1999,
    // 03 is 2003. Empty text is accepted as eight blanks, while 20230229 is refused because 2023
    // is not a leap year.
    const bool ok = codec::ParseDate(c.text, out);
    EXPECT_EQ(ok, c.stored != nullptr) << c.text;
    if (ok && c.stored) {
      EXPECT_EQ(std::string(out, 8), c.stored) << c.text;
    }
  }
}

TEST(DbfCodec, DateTimeAndCurrencyTexts) {
  char raw[8];
  ASSERT_TRUE(codec::ParseDateTime("20230102030405", raw));
  EXPECT_EQ(codec::GetInt32(raw), 2459947);  // Julian day of 2023-01-02
  // The second half is milliseconds since midnight: 11045 seconds, or 11045000.
  EXPECT_EQ(codec::GetInt32(raw + 4), (3 * 3600 + 4 * 60 + 5) * 1000);
  std::string text;
  codec::DateTimeText(std::string_view(raw, 8), text);
  EXPECT_EQ(text, "20230102030405");
  codec::DateTimeText(std::string(8, '\0'), text);
  EXPECT_EQ(text, "");
  codec::DateTimeText(std::string(8, ' '), text);
  EXPECT_EQ(text, "");
  int y, m, d;
  corvanta::dbase::KeyEncode::CivilFromJulian(2451545, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000101);

  codec::CurrencyText(123400, text);
  EXPECT_EQ(text, "12.3400");
  codec::CurrencyText(-50000, text);
  EXPECT_EQ(text, "-5.0000");
  // Currency is an integer in ten-thousandths. This smallest value has no positive counterpart in
  // 64 bits, so plain negation would overflow.
  codec::CurrencyText(INT64_MIN, text);
  EXPECT_EQ(text, "-922337203685477.5808");
}

TEST(DbfCodec, LogicalTexts) {
  struct Case {
    const char* text;
    char stored;  // 0: refused
  } cases[] = {{"T", 'T'}, {"y", 'T'}, {".T.", 'T'}, {"F", 'F'}, {"n", 'F'}, {".f.", 'F'},
               {" ", ' '}, {"", ' '},  {"?", '?'},   {"X", 0},   {"True", 0}};
  for (const auto& c : cases) {
    char out = 0;
    EXPECT_EQ(codec::ParseLogical(c.text, out), c.stored != 0) << c.text;
    if (c.stored) {
      EXPECT_EQ(out, c.stored) << c.text;
    }
  }
}
