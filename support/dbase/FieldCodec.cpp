/*
 * Converts single field values between their stored bytes and text or numbers, keeping no state
 * between calls. Number text is parsed and formatted on a fast path where that is known to give
 * the right digits, and on a slower general path otherwise. Dates are checked against the calendar
 * before anything is written, and KeyEncode supplies the day numbers of date-times. The helpers at
 * the end build integers byte by byte, so the stored order does not depend on the machine. The
 * fixed-width writers add no NUL, and their caller provides the room.
 */
#include "support/dbase/FieldCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "support/dbase/KeyEncode.h"

namespace corvanta::dbase::FieldCodec {
namespace {

// All of these are exact as doubles. Each use keeps its index at 15 or below.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// NUL counts as padding like the blank, so a zero-filled field trims to empty text. Tabs do not
// count.
bool IsPad(char c) { return c == ' ' || c == '\0'; }

// `mag` (the value times 10^decimals) as fixed-point text, right-aligned in `width` bytes;
// asterisks when it does not fit. The text is made from the right in a buffer first, so its
// length is known without counting the digits apart.
void PutScaled(bool negative, unsigned long long mag, int width, int decimals, char* out) {
  char text[48];  // 20 digits of a 64-bit magnitude, up to 15 (or 9) decimals, point and sign
  char* const end = text + sizeof text;
  char* p = end;
  // For 1234 with 2 decimals this writes 4 and 3, then the point, and the loop below writes 2 and
  // 1: 12.34.
  for (int i = 0; i < decimals; ++i, mag /= 10) *--p = static_cast<char>('0' + mag % 10);
  if (decimals > 0) *--p = '.';
  // Runs at least once, so a magnitude of 5 with 2 decimals gives 0.05 and not .05.
  do {
    *--p = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  if (negative) *--p = '-';
  const int len = static_cast<int>(end - p);
  if (len > width) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return;
  }
  std::memset(out, ' ', static_cast<std::size_t>(width - len));
  std::memcpy(out + (width - len), p, static_cast<std::size_t>(len));
}

// FormatNumber for values whose scaled form is far from a rounding tie: there, rounding
// the binary value and rounding its shortest decimal form agree. False when not taken.
bool FormatNearInteger(double value, int width, int decimals, char* out) {
  if (decimals > 15) return false;
  const double scaled = value * kPow10[decimals];
  // Below 2^33 the product is off by at most 2^-20, well inside the margin.
  if (!(std::fabs(scaled) < 8589934592.0)) return false;
  // Truncated, and then rounded half away from zero (llround's result away from a tie),
  // in integers: both exact below 2^33.
  const long long whole = static_cast<long long>(scaled);
  // The fraction that truncation dropped. 2.675 with 2 decimals scales to about 267.5, too close
  // to a tie to trust the binary product, so it is left to the general form.
  const double tie = std::fabs(scaled - static_cast<double>(whole));
  if (std::fabs(tie - 0.5) < 1e-5) return false;
  // Truncation went towards zero, so rounding up in size follows the sign: -1.7 gives whole -1, a
  // fraction of 0.7 and the result -2.
  const long long r = tie > 0.5 ? whole + (scaled < 0 ? -1 : 1) : whole;
  // The sign comes from the rounded value, so -0.3 without decimals prints as 0 and not -0.
  PutScaled(r < 0, static_cast<unsigned long long>(r < 0 ? -r : r), width, decimals, out);
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Two-digit (or four-digit) decimal at p; -1 when not all digits.
int Digits(std::string_view s, std::size_t pos, std::size_t n) {
  if (pos + n > s.size()) return -1;
  int v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    // Signs and blanks are refused too, so -1 can only mean failure.
    if (!IsDigit(s[i])) return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// Fills from the right with leading zeros: 7 in two places gives 07. Digits beyond `n` places are
// dropped.
void PutDigits(char* out, int value, int n) {
  for (int i = n - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

// The result points into the caller's bytes and is valid only as long as they are.
std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsPad(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsPad(text.front())) text.remove_prefix(1);
  return text;
}

// Reads a sign, digits and a point, with an exponent if there is one. `value` is 0 whenever the
// result is false, which FieldAccess's Number relies on; blank text is such a case.
bool ParseNumber(std::string_view text, double& value) {
  value = 0.0;
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // std::from_chars takes no leading plus, so the sign is removed above. This test then refuses a
  // second sign, and words such as "inf" that from_chars would accept.
  if (text.empty() || !(IsDigit(text.front()) || text.front() == '.')) return false;
  // Fast path for what fields hold: up to 15 digits with a point. Both the digits and the
  // power of ten are exact doubles, so one division rounds correctly.
  std::uint64_t mantissa = 0;
  int digits = 0, decimals = -1;
  std::size_t i = 0;
  // Stops after a sixteenth digit, which rules the fast path out. Leading zeros count as digits
  // too.
  for (; i < text.size() && digits <= 15; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
      // `decimals` stays -1 until a point is seen. 12.34 ends with mantissa 1234 and decimals 2,
      // and is computed as 1234 / 100.
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  // An exponent letter sends the text to the general form. Another character simply ends the
  // number, so "12abc" reads as 12.
  const bool ends = i == text.size() || (text[i] != 'e' && text[i] != 'E' && !IsDigit(text[i]));
  if (digits > 0 && digits <= 15 && ends) {
    const double v = static_cast<double>(mantissa) / kPow10[decimals < 0 ? 0 : decimals];
    value = negative ? -v : v;
    return true;
  }
  // Takes long numbers and exponents. A lone point also gets here, having no digits, and is
  // refused; so is a number beyond a double's range.
  double v = 0.0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc()) return false;
  value = negative ? -v : v;
  return true;
}

void FormatInteger(std::int32_t value, int width, int decimals, char* out) {
  if (width <= 0) return;
  if (decimals < 0) decimals = 0;
  // Up to 9 places the scaled magnitude fits 64 bits; beyond, the general form does it.
  if (decimals >= width || decimals > 9) return FormatNumber(value, width, decimals, out);
  // Widened before the sign is changed, because 2147483648 does not fit 32 bits.
  const long long v = value;
  // 12 with 2 decimals becomes 1200, which PutScaled writes as 12.00.
  PutScaled(v < 0, static_cast<unsigned long long>(v < 0 ? -v : v) * static_cast<unsigned long long>(kPow10[decimals]),
            width, decimals, out);
}

void FormatNumber(double value, int width, int decimals, char* out) {
  if (width <= 0) return;
  if (decimals < 0) decimals = 0;
  // True means `out` is filled, be it with the number or with asterisks because it was too wide.
  if (decimals < width && FormatNearInteger(value, width, decimals, out)) return;
  // Written first, so that each early return below leaves the field marked as not fitting.
  std::memset(out, '*', static_cast<std::size_t>(width));
  if (!std::isfinite(value) || decimals >= width) return;

  // Even the largest and smallest doubles stay well under this length in plain digits.
  char shortest[1100];
  const auto r = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed);
  if (r.ec != std::errc()) return;
  std::string_view s(shortest, static_cast<std::size_t>(r.ptr - shortest));
  const bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  const std::size_t point = s.find('.');
  const std::string_view intPart = s.substr(0, point);
  const std::string_view fracPart = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);

  // digits = integer digits followed by exactly `decimals` fraction digits, then rounded.
  char digits[1100];
  std::size_t n = 0;
  digits[n++] = '0';  // room for a carry
  for (char c : intPart) digits[n++] = c;
  for (int i = 0; i < decimals; ++i)
    digits[n++] = static_cast<std::size_t>(i) < fracPart.size() ? fracPart[static_cast<std::size_t>(i)] : '0';
  // Rounds the shortest decimal form and not the binary value: 1.005 with 2 decimals gives 1.01,
  // though the double nearest to 1.005 lies slightly below it.
  if (static_cast<std::size_t>(decimals) < fracPart.size() && fracPart[static_cast<std::size_t>(decimals)] >= '5') {
    // Carries leftwards through the nines: 9.995 with 2 decimals has the digits 0999, which become
    // 1000 and print as 10.00. The leading 0 ends the carry at the latest.
    std::size_t i = n;
    while (i-- > 0) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
    }
  }
  const std::size_t intDigits = n - static_cast<std::size_t>(decimals);
  // Skips leading zeros but keeps the last integer digit, so that a fraction prints as 0.50 and
  // not .50.
  std::size_t first = 0;
  while (first + 1 < intDigits && digits[first] == '0') ++first;
  bool nonZero = false;
  for (std::size_t i = first; i < n; ++i) nonZero = nonZero || digits[i] != '0';

  char text[1100];
  std::size_t len = 0;
  // A negative value whose digits all round to zero gets no minus sign.
  if (negative && nonZero) text[len++] = '-';
  for (std::size_t i = first; i < intDigits; ++i) text[len++] = digits[i];
  if (decimals > 0) {
    text[len++] = '.';
    for (std::size_t i = intDigits; i < n; ++i) text[len++] = digits[i];
  }
  // The asterisks written at the start are still in `out`.
  if (len > static_cast<std::size_t>(width)) return;
  const std::size_t pad = static_cast<std::size_t>(width) - len;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, text, len);
}

// The shortest text that reads back as the same double; it may use an exponent, as 1e+20 does.
void ShortestText(double value, std::string& out) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.assign(buf, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : 0);
}

bool ParseLogical(std::string_view text, char& out) {
  text = Trim(text);
  // Accepts the dotted form as well, so ".T." is read as "T".
  if (text.size() == 3 && text.front() == '.' && text.back() == '.') text = text.substr(1, 1);
  // Blank text is valid and is stored as a blank, which is neither true nor false.
  if (text.empty()) {
    out = ' ';
    return true;
  }
  if (text.size() != 1) return false;
  switch (text.front()) {
    case 'T': case 't': case 'Y': case 'y': out = 'T'; return true;
    case 'F': case 'f': case 'N': case 'n': out = 'F'; return true;
    case '?': out = '?'; return true;
    default: return false;
  }
}

// Parts that Digits could not read arrive as -1 and are refused here, so callers need not test
// them. 2000 is a leap year, 1900 is not.
bool ValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[month - 1];
  if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))) last = 29;
  return day <= last;
}

// Takes 20240305, 2024-03-05, 03/05/2024 and 03/05/24, with the month first in the slashed forms.
// Blank text gives a blank date.
bool ParseDate(std::string_view text, char out[8]) {
  text = Trim(text);
  if (text.empty()) {
    std::memset(out, ' ', 8);
    return true;
  }
  int y = -1, m = -1, d = -1;
  // The slash test tells 20240305 from 03/05/24, which has 8 characters too.
  if (text.size() == 8 && text[2] != '/') {
    y = Digits(text, 0, 4), m = Digits(text, 4, 2), d = Digits(text, 6, 2);
  } else if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
    y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
  } else if ((text.size() == 10 || text.size() == 8) && text[2] == '/' && text[5] == '/') {
    m = Digits(text, 0, 2), d = Digits(text, 3, 2);
    if (text.size() == 10) {
      y = Digits(text, 6, 4);
    } else {
      y = Digits(text, 6, 2);
      // 49 becomes 2049 and 50 becomes 1950. Without the test a failed -1 would turn into 1999 and
      // pass as a year.
      if (y >= 0) y += y < 50 ? 2000 : 1900;
    }
  }
  if (!ValidDate(y, m, d)) return false;
  PutDigits(out, y, 4);
  PutDigits(out + 4, m, 2);
  PutDigits(out + 6, d, 2);
  return true;
}

// The first 4 bytes hold the Julian day and the last 4 the milliseconds since midnight. The text
// is 14 digits, year first, or empty when the day is out of range.
void DateTimeText(std::string_view raw8, std::string& out) {
  out.clear();
  if (raw8.size() < 8) return;
  const std::int32_t jdn = GetInt32(raw8.data());
  std::int32_t ms = GetInt32(raw8.data() + 4);
  // Julian days of years 1..9999 only; blanks (0x20202020) and zero fall outside.
  if (jdn < 1721426 || jdn > 5373484) return;
  // A time outside the day is shown as midnight, and the date is kept.
  if (ms < 0 || ms >= 86400000) ms = 0;
  int y, m, d;
  KeyEncode::CivilFromJulian(jdn, y, m, d);
  // Milliseconds are dropped: 3661000 gives 3661 seconds, which prints as 010101.
  const int secs = ms / 1000;
  char buf[14];
  PutDigits(buf, y, 4);
  PutDigits(buf + 4, m, 2);
  PutDigits(buf + 6, d, 2);
  PutDigits(buf + 8, secs / 3600, 2);
  PutDigits(buf + 10, secs / 60 % 60, 2);
  PutDigits(buf + 12, secs % 60, 2);
  out.assign(buf, 14);
}

bool ParseDateTime(std::string_view text, char out[8]) {
  text = Trim(text);
  if (text.empty()) {
    // DateTimeText turns these zeros back into empty text, since day 0 is outside its range.
    std::memset(out, 0, 8);
    return true;
  }
  // 8 digits are a date at midnight; 14 add hours, minutes and seconds.
  if (text.size() != 8 && text.size() != 14) return false;
  const int y = Digits(text, 0, 4), m = Digits(text, 4, 2), d = Digits(text, 6, 2);
  if (!ValidDate(y, m, d)) return false;
  int hh = 0, mm = 0, ss = 0;
  if (text.size() == 14) {
    hh = Digits(text, 8, 2), mm = Digits(text, 10, 2), ss = Digits(text, 12, 2);
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) return false;
  }
  PutInt32(out, static_cast<std::int32_t>(KeyEncode::JulianDay(y, m, d)));
  // At most 86399000, which fits 32 bits.
  PutInt32(out + 4, (hh * 3600 + mm * 60 + ss) * 1000);
  return true;
}

void CurrencyText(std::int64_t units, std::string& out) {
  const bool negative = units < 0;
  // Magnitude as unsigned so that the most negative value works too.
  const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, mag / 10000);
  char* p = r.ptr;
  *p++ = '.';
  // The fraction has four places with leading zeros: 12 units give 0.0012, and -125000 units give
  // -12.5000.
  PutDigits(p, static_cast<int>(mag % 10000), 4);
  p += 4;
  out.clear();
  if (negative) out.push_back('-');
  out.append(buf, static_cast<std::size_t>(p - buf));
}

std::int32_t GetInt32(const char* p) { return static_cast<std::int32_t>(GetUInt32(p)); }
void PutInt32(char* p, std::int32_t v) { PutUInt32(p, static_cast<std::uint32_t>(v)); }

std::int64_t GetInt64(const char* p) {
  std::uint64_t v = 0;
  // The lowest address holds the lowest byte, so reading starts from the top. The cast to unsigned
  // char keeps bytes of 0x80 and above from extending their sign over the others.
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return static_cast<std::int64_t>(v);
}

void PutInt64(char* p, std::int64_t value) {
  auto v = static_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i, v >>= 8) p[i] = static_cast<char>(v & 0xFF);
}

double GetDouble(const char* p) {
  const std::int64_t bits = GetInt64(p);
  double v;
  // Copies the bit pattern unchanged; a cast of the value would convert the number instead.
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void PutDouble(char* p, double v) {
  std::int64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutInt64(p, bits);
}

std::uint16_t GetUInt16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

void PutUInt16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

std::uint32_t GetUInt32(const char* p) {
  // Each byte is widened to unsigned 32 bits before its shift, because a high byte shifted by 24
  // would not fit a signed int.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24;
}

void PutUInt32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i, v >>= 8) p[i] = static_cast<char>(v & 0xFF);
}

// The highest byte comes first here: 00 00 01 02 reads as 258. Compared bytewise, unsigned values
// stored this way sort in numeric order.
std::uint32_t GetUInt32BE(const char* p) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[3]));
}

void PutUInt32BE(char* p, std::uint32_t v) {
  // Fills from the last byte back, so the lowest 8 bits end up at p[3].
  for (int i = 3; i >= 0; --i, v >>= 8) p[i] = static_cast<char>(v & 0xFF);
}

std::uint16_t GetUInt16BE(const char* p) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1]));
}

void PutUInt16BE(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v >> 8);
  p[1] = static_cast<char>(v & 0xFF);
}

}  // namespace corvanta::dbase::FieldCodec
