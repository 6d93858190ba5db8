// The rate test's result texts: three decimals within eight significant digits.
#include "rater/RateResultText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvanta {
namespace {

TEST(RateResultText, ThreeDecimalsUpToEightDigitsThenExponent) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{12.5, "12.500"}, Case{0.25, "0.250"}, Case{0, "0.000"}, Case{3, "3.000"},
                        Case{0.0004, "0.000"}, Case{0.0005, "0.001"}, Case{-0.0001, "0.000"}, Case{-7.125, "-7.125"},
                        Case{1234.5678, "1234.568"}, Case{12345.6789, "12345.679"},
                        // Past five digits before the point only eight significant digits count.
                        Case{123456.789, "123456.790"}, Case{1234567.891, "1234567.900"},
                        Case{12345678.9, "12345679.000"}, Case{99999999.4, "99999999.000"},
                        Case{99999999.6, "1E8"}, Case{123456789.0, "1.2345679E8"}, Case{-123456789.0, "-1.2345679E8"},
                        Case{1e20, "1E20"}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RateResultText(c.value), c.text);
  }
}

TEST(RateResultText, AValueThatIsNoNumberShowsAsSuch) {
  EXPECT_EQ(RateResultText(INFINITY), "INF");
  EXPECT_EQ(RateResultText(-INFINITY), "-INF");
  EXPECT_EQ(RateResultText(std::nan("")), "NAN");
}

}  // namespace
}  // namespace corvanta
