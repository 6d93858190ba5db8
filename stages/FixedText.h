#pragma once
#include <string>

namespace corvanta {

// A number in fixed notation with exactly `decimals` digits after a point (none and no
// point for 0), rounded to at most `precision` significant digits, as the cost-model input
// has always written its numbers: the decimal digits of the value are rounded half away
// from zero (0.0625 to three decimals is 0.063), and places beyond the precision are zeros
// (123456.789 with 3 decimals and precision 8 is 123456.790). A result of zero has no sign.
std::string FixedText(double value, int decimals, int precision = 8);

}  // namespace corvanta
