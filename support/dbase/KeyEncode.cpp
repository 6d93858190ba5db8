/*
 * Converts values to fixed-length byte strings whose unsigned byte order matches the order of the
 * values, and back again. Dates take the longest path: DayOf parses the digits, JulianDay checks
 * them and counts days, and Number encodes the count, so date and numeric keys share one form.
 * Failed input becomes zero or an empty string instead of an error, so callers cannot tell a bad
 * date from a blank one.
 */
#include "support/dbase/KeyEncode.h"

#include <bit>
#include <cstring>

namespace corvanta::dbase::KeyEncode {

std::string Character(std::string_view text, int length) {
  // A negative length would turn into a huge size in the casts below.
  if (length <= 0) return {};
  std::string key(text.substr(0, static_cast<std::size_t>(length)));
  key.resize(static_cast<std::size_t>(length), ' ');
  return key;
}

std::string Number(double value) {
  if (value == 0.0) value = 0.0;  // folds -0.0 onto 0.0
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // Inverting negatives reverses their order, since a larger magnitude must sort lower. Leading
  // bytes: -2.0 goes from C000 to 3FFF, -1.0 from BFF0 to 400F, and 1.0 from 3FF0 to BFF0.
  bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
  std::string key(kNumberLength, '\0');
  for (int i = 0; i < kNumberLength; ++i) {
    key[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (56 - 8 * i)) & 0xFF);
  }
  return key;
}

double DecodeNumber(std::string_view key) {
  if (key.size() != kNumberLength) return 0.0;
  std::uint64_t bits = 0;
  for (unsigned char c : key) bits = (bits << 8) | c;
  // A set top bit in the key marks a value that was not negative, the reverse of the IEEE sign
  // bit.
  bits = (bits & 0x8000000000000000ULL) ? (bits & ~0x8000000000000000ULL) : ~bits;
  return std::bit_cast<double>(bits);
}

std::int64_t JulianDay(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int monthDays = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > monthDays) return 0;
  // Gregorian calendar to Julian day number (Fliegel and Van Flandern).
  const std::int64_t a = (14 - month) / 12;
  // Here a is 1 for January and February, which moves them to the end of the previous year so the
  // leap day comes last. For 2000-01-01, y is 6799 and m is 10.
  const std::int64_t y = year + 4800 - a;
  const std::int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void CivilFromJulian(std::int64_t jdn, int& year, int& month, int& day) {
  // Peels off centuries (b), years (d) and March-based months (m) in turn. 2451545 gives b = 67, d
  // = 99, e = 306 and m = 10, hence 2000-01-01.
  const std::int64_t a = jdn + 32044;
  const std::int64_t b = (4 * a + 3) / 146097;
  const std::int64_t c = a - 146097 * b / 4;
  const std::int64_t d = (4 * c + 3) / 1461;
  const std::int64_t e = c - 1461 * d / 4;
  const std::int64_t m = (5 * e + 2) / 153;
  day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  month = static_cast<int>(m + 3 - 12 * (m / 10));
  year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

std::int64_t DayOf(std::string_view yyyymmdd) {
  if (yyyymmdd.size() < 8) return 0;
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t pos = 0;
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < widths[p]; ++i, ++pos) {
      const char c = yyyymmdd[pos];
      if (c < '0' || c > '9') return 0;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  }
  return JulianDay(parts[0], parts[1], parts[2]);
}

std::string Date(std::string_view yyyymmdd) {
  if (yyyymmdd.size() != 8) return Number(0.0);
  return Number(static_cast<double>(DayOf(yyyymmdd)));
}

std::string Integer(std::int32_t value) {
  // Flipping the sign bit puts negatives first: -1 becomes 7FFFFFFF, 0 becomes 80000000.
  const std::uint32_t bits = static_cast<std::uint32_t>(value) ^ 0x80000000U;
  std::string key(kIntegerLength, '\0');
  for (int i = 0; i < kIntegerLength; ++i) {
    key[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (24 - 8 * i)) & 0xFF);
  }
  return key;
}

std::int32_t DecodeInteger(std::string_view key) {
  if (key.size() != kIntegerLength) return 0;
  std::uint32_t bits = 0;
  for (unsigned char c : key) bits = (bits << 8) | c;
  return static_cast<std::int32_t>(bits ^ 0x80000000U);
}

}  // namespace corvanta::dbase::KeyEncode
