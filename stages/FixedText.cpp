#include "stages/FixedText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace corvanta {

std::string FixedText(double value, int decimals, int precision) {
  if (!std::isfinite(value)) value = 0;
  // The value's first 18 significant digits (what an extended-precision conversion gives),
  // then decimal rounding on them, so ties are judged on the digits, not on binary halves.
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value), std::chars_format::scientific, 17).ptr;
  *end = '\0';
  std::string digits;
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exponent = std::atoi(p + 1);  // value = d.ddd... x 10^exponent
  int keep = std::min(precision, exponent + 1 + decimals);
  std::string kept;
  if (keep >= 0) {
    kept = digits.substr(0, static_cast<std::size_t>(keep));
    if (keep < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5') {
      int i = keep - 1;
      for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i) kept[static_cast<std::size_t>(i)] = '0';
      if (i >= 0) ++kept[static_cast<std::size_t>(i)];
      else { kept.insert(kept.begin(), '1'); ++exponent; }
    }
  }
  // Lay the kept digits out around the point: integer part, then the decimals, zeros filling.
  auto digitAt = [&](int power) {  // the digit of 10^power
    const int index = exponent - power;
    return index >= 0 && index < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(index)] : '0';
  };
  std::string text;
  for (int power = std::max(exponent, 0); power >= 0; --power) text += digitAt(power);
  if (decimals > 0) {
    text += '.';
    for (int power = -1; power >= -decimals; --power) text += digitAt(power);
  }
  const bool zero = text.find_first_not_of("0.") == std::string::npos;
  return value < 0 && !zero ? "-" + text : text;
}

}  // namespace corvanta
