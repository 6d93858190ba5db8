#include "rater/RateResultText.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace corvanta {
namespace {

constexpr int kPrecision = 8;
constexpr int kDecimals = 3;

// Exponent form: the mantissa without trailing zeros, the exponent without '+' or leading zeros.
std::string ExponentText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", kPrecision - 1, value);
  std::string s(text);
  std::size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  int exponent = std::stoi(s.substr(e + 1));
  if (mantissa.find('.') != std::string::npos) {
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  return mantissa + "E" + std::to_string(exponent);
}

// The count of digits before the point of a fixed-form text.
int IntegerDigits(const std::string& fixed) {
  int digits = 0;
  for (char c : fixed) {
    if (c == '.') break;
    if (c >= '0' && c <= '9') ++digits;
  }
  return digits;
}

}  // namespace

std::string RateResultText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Decimals that fit within the precision: fewer than three past 99999, then zero-filled.
  int magnitude = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
  int decimals = std::max(0, std::min(kDecimals, kPrecision - 1 - magnitude));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string fixed(text);
  if (IntegerDigits(fixed) > kPrecision) return ExponentText(value);
  if (decimals == 0) fixed += '.';
  fixed.append(static_cast<std::size_t>(kDecimals - decimals), '0');
  // A value that rounds to zero shows no sign.
  if (fixed.find_first_of("123456789") == std::string::npos && fixed[0] == '-') fixed.erase(0, 1);
  return fixed;
}

}  // namespace corvanta
