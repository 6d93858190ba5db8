/*
 * Builds text from a format and typed arguments, with numbers converted by std::to_chars so that
 * the locale cannot change them. FormatList walks the format once and takes arguments from left to
 * right. It checks each one's kind before Integer, FormatFixed or Chars converts it, and Pad then
 * applies the width. A mismatch throws through Fail, so no partial text is returned; arguments
 * left over at the end are ignored.
 */
#include "support/Format.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace corvanta {
namespace {

[[noreturn]] void Fail(std::string_view fmt) {
  throw FormatError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

// Only ever adds blanks: text longer than the width stays whole, and a zero or negative width
// changes nothing.
std::string Pad(std::string s, int width, bool left) {
  if (width > 0 && static_cast<int>(s.size()) < width) {
    const std::string fill(static_cast<std::size_t>(width) - s.size(), ' ');
    s = left ? s + fill : fill + s;
  }
  return s;
}

std::string Chars(double v, std::chars_format f, int precision) {
  // Room for the 309 integer digits of the largest double, sign, point and exponent.
  std::string buf(400 + static_cast<std::size_t>(precision > 0 ? precision : 0), '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, f, precision);
  if (r.ec != std::errc()) return "";
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  return buf;
}

std::string Integer(std::int64_t v, int precision, bool hex) {
  const bool negative = v < 0 && !hex;
  // Subtracting from 0 as unsigned gives the magnitude even of the smallest 64-bit value, whose
  // negation would overflow. Hexadecimal shows the bits instead: -1 becomes sixteen F digits.
  const std::uint64_t magnitude =
      hex ? static_cast<std::uint64_t>(v) : (negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude, hex ? 16 : 10);
  std::string digits(buf, r.ptr);
  if (hex)
    for (auto& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The sign is added afterwards and not counted: -7 with precision 3 gives "-007".
  if (precision > 0 && static_cast<int>(digits.size()) < precision)
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

std::string Thousands(const std::string& fixed) {
  std::size_t start = (fixed.size() && fixed[0] == '-') ? 1 : 0;
  std::size_t dot = fixed.find('.');
  if (dot == std::string::npos) dot = fixed.size();
  std::string out = fixed.substr(0, start);
  for (std::size_t i = start; i < dot; ++i) {
    out += fixed[i];
    // Counts the integer digits still to come; a comma goes in when they form whole groups of
    // three. In "-1234567.89" the point is at 8, so commas follow the digits at 1 and 4:
    // "-1,234,567.89".
    const std::size_t left = dot - i - 1;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return out + fixed.substr(dot);
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
  std::string s = Chars(value, std::chars_format::fixed, decimals);
  // A small negative value can round to zero: -0.001 with two decimals gives "-0.00", which loses
  // its sign here. "-0.05" keeps it, because of the 5.
  if (s == "-0" || (s.rfind("-0.", 0) == 0 && s.find_first_not_of("-0.") == std::string::npos)) s.erase(0, 1);
  return s;
}

std::string FormatList(std::string_view fmt, std::initializer_list<FormatArg> list) {
  const std::vector<const FormatArg*> args = [&] {
    std::vector<const FormatArg*> v;
    for (const auto& a : list) v.push_back(&a);
    return v;
  }();
  std::size_t next = 0;
  // Width, precision and value all draw from this one sequence, so "%*d" with 5 and 42 uses 5 as
  // the width and prints 42 after three blanks.
  auto take = [&]() -> const FormatArg& {
    if (next >= args.size()) Fail(fmt);
    return *args[next++];
  };

  std::string out;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    const char c = fmt[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++i >= fmt.size()) Fail(fmt);
    if (fmt[i] == '%') {
      out += '%';
      continue;
    }
    bool left = false;
    if (fmt[i] == '-') {
      left = true;
      if (++i >= fmt.size()) Fail(fmt);
    }
    auto number = [&](int& target) {
      if (i < fmt.size() && fmt[i] == '*') {
        const FormatArg& a = take();
        if (a.kind() != FormatArg::Kind::Integer) Fail(fmt);
        target = static_cast<int>(a.integer());
        ++i;
        return;
      }
      while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
        target = target * 10 + (fmt[i] - '0');
        // Checked after each digit, so the multiplication above cannot overflow an int however
        // long the number is.
        if (target > 100000) Fail(fmt);
        ++i;
      }
    };
    int width = 0;
    number(width);
    // -1 means no precision was given, and each type then uses its own default. A '.' without
    // digits means 0, so "%.f" prints no decimals.
    int precision = -1;
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      precision = 0;
      number(precision);
    }
    if (i >= fmt.size()) Fail(fmt);
    const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
    const FormatArg& a = take();
    std::string piece;
    switch (type) {
      case 'd':
      case 'u':
      case 'x':
        if (a.kind() != FormatArg::Kind::Integer) Fail(fmt);
        // A negative value under 'u' is reduced to its low 32 bits: -1 prints as 4294967295.
        piece = Integer(type == 'u' && a.integer() < 0 ? static_cast<std::int64_t>(static_cast<std::uint32_t>(a.integer()))
                                                        : a.integer(),
                        precision, type == 'x');
        break;
      case 's':
        if (a.kind() != FormatArg::Kind::Text) Fail(fmt);
        piece = std::string(a.text());
        if (precision >= 0 && static_cast<int>(piece.size()) > precision) piece.resize(static_cast<std::size_t>(precision));
        break;
      case 'f':
      case 'n':
        if (a.kind() != FormatArg::Kind::Float) Fail(fmt);
        piece = FormatFixed(a.floating(), precision < 0 ? 2 : precision);
        // Grouping comes after rounding, so 999.999 first becomes "1000.00" and then "1,000.00".
        if (type == 'n') piece = Thousands(piece);
        break;
      case 'e':
        if (a.kind() != FormatArg::Kind::Float) Fail(fmt);
        piece = Chars(a.floating(), std::chars_format::scientific, precision < 0 ? 15 : precision);
        break;
      case 'g':
        if (a.kind() != FormatArg::Kind::Float) Fail(fmt);
        // The precision counts significant digits here, but digits after the point under 'e', so
        // the same default of 15 shows one digit more there.
        piece = Chars(a.floating(), std::chars_format::general, precision < 0 ? 15 : precision);
        break;
      default:
        Fail(fmt);
    }
    out += Pad(std::move(piece), width, left);
  }
  return out;
}

}  // namespace corvanta
