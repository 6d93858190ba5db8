#pragma once
#include <string>

namespace corvanta {

// A rate-test result as its box shows it: rounded to 8 significant digits and shown with
// exactly three decimals ("12.500", "0.000"), no thousands separator; a value with more than
// 8 digits before the point in exponent form with 8 significant digits ("1.2345679E8"); an
// engine answer that is no number at all as "INF", "-INF" or "NAN".
std::string RateResultText(double value);

}  // namespace corvanta
