// Evaluation of compiled key expressions and the byte form of seek texts.
#include "support/dbase/KeyExpr.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/AsciiCase.h"
#include "support/dbase/KeyExprNode.h"

namespace corvanta::dbase {
namespace {

using Op = KeyExpr::Node::Op;
using Cmp = KeyExpr::Node::Cmp;

// Strips tabs and NULs as well as blanks, for number and date texts. RTrim and LTrim below remove
// blanks alone, because they implement the expression functions. All three return views into the
// caller's text, which must outlive them.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

std::string_view RTrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view LTrim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// A decimal number as dBase writes it ("  12.50", "-3"); anything else is 0.
double ParseNumber(std::string_view text) {
  // from_chars accepts neither leading blanks nor a plus sign, so both are removed first.
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be consumed, so "12abc" gives 0, not 12. The isfinite test is needed
  // because from_chars also reads "inf" and "nan".
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return 0.0;
  return v;
}

// Builds the value by shifts, so the result does not depend on the host's byte order. It reads
// sizeof(T) bytes unchecked; callers test the length first. The unsigned char cast stops bytes of
// 0x80 and above from sign-extending over the others.
template <typename T>
T LoadLE(std::string_view raw) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= std::uint64_t{static_cast<unsigned char>(raw[i])} << (8 * i);
  T out;
  if constexpr (sizeof(T) == 8) {
    std::uint64_t b = bits;
    std::memcpy(&out, &b, 8);
  } else {
    std::uint32_t b = static_cast<std::uint32_t>(bits);
    std::memcpy(&out, &b, 4);
  }
  return out;
}

// "YYYYMMDD" of a Julian day number; eight blanks for a blank date.
std::string DayToText(std::int64_t day) {
  // Date arithmetic can leave the calendar, so the day is not assumed to be in range here.
  if (day <= 0 || day > 5373484) return std::string(8, ' ');  // 5373484 = 9999-12-31
  int yy = 0, mm = 0, dd = 0;
  KeyEncode::CivilFromJulian(day, yy, mm, dd);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", yy, mm, dd);
  return buf;
}

// STR(): right-aligned in `len`, rounded half away from zero to `dec` decimals; fewer
// decimals when they do not fit, asterisks when the whole part does not.
std::string FormatStr(double value, int len, int dec) {
  if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(len), '*');
  // Each pass rounds the original value again, so errors do not build up. 123.456 with len 5 and
  // dec 2 first gives "123.46", one byte too long, then "123.5", which fits.
  for (int d = dec; d >= 0; --d) {
    const double scale = std::pow(10.0, d);
    // The nudge keeps decimal halves that binary cannot hold exactly (1.005) rounding up.
    double rounded = std::round(value * scale * (1.0 + 4 * DBL_EPSILON)) / scale;
    if (!std::isfinite(rounded)) rounded = value;  // too large to scale: nothing to round
    if (rounded == 0.0) rounded = 0.0;             // no "-0"
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", d, rounded);
    const std::size_t n = std::strlen(buf);
    if (n <= static_cast<std::size_t>(len)) return std::string(static_cast<std::size_t>(len) - n, ' ') + buf;
  }
  return std::string(static_cast<std::size_t>(len), '*');
}

// The node's type, not the value itself, tells which member was filled; integers are kept apart
// from other numbers.
double AsNumber(const KeyExpr::Node& n, const KeyValue& v) {
  return n.type == ValueType::Integer ? static_cast<double>(v.integer) : v.number;
}

// Blank-padded comparison of two strings, or (for "=") whether `a` begins with `b`.
bool CompareText(Cmp cmp, const std::string& a, const std::string& b) {
  // The two sides are not interchangeable: "ABC" = "AB" is true, "AB" = "ABC" is false. An empty
  // right side matches everything. A shorter left side is padded, so "AB" equals "AB  ".
  if (cmp == Cmp::Eq) {
    if (b.size() > a.size()) return a + std::string(b.size() - a.size(), ' ') == b;
    return a.compare(0, b.size(), b) == 0;
  }
  // No padding here: "AB" and "AB " differ.
  if (cmp == Cmp::ExactEq) return a == b;
  const std::size_t n = std::max(a.size(), b.size());
  std::string pa = a, pb = b;
  pa.resize(n, ' ');
  pb.resize(n, ' ');
  const int c = pa.compare(pb);
  switch (cmp) {
    case Cmp::Ne: return c != 0;
    case Cmp::Lt: return c < 0;
    case Cmp::Le: return c <= 0;
    case Cmp::Gt: return c > 0;
    case Cmp::Ge: return c >= 0;
    default: return false;
  }
}

template <typename T>
bool CompareOrdered(Cmp cmp, T a, T b) {
  switch (cmp) {
    case Cmp::Eq: case Cmp::ExactEq: return a == b;
    case Cmp::Ne: return a != b;
    case Cmp::Lt: return a < b;
    case Cmp::Le: return a <= b;
    case Cmp::Gt: return a > b;
    case Cmp::Ge: return a >= b;
  }
  return false;
}

// Fills only the member that belongs to the field's type; a type not listed leaves the value as
// constructed.
KeyValue FieldValue(const KeyExpr::Node& n, const RecordView& record) {
  KeyValue v;
  const std::string_view raw = record.Raw(n.field);
  switch (n.field.type) {
    case 'C':
      // Cut and padded to the node's width, so a short raw field still yields text of constant
      // length.
      v.text = std::string(raw.substr(0, static_cast<std::size_t>(n.width)));
      v.text.resize(static_cast<std::size_t>(n.width), ' ');
      break;
    case 'N': case 'F':
      v.number = ParseNumber(raw);
      break;
    case 'B':
      v.number = raw.size() >= 8 ? LoadLE<double>(raw) : 0.0;
      // A NaN has no place in the key order and would fail every ordered comparison, so it counts
      // as 0.
      if (!std::isfinite(v.number)) v.number = 0.0;
      break;
    case 'Y':
      // The stored integer counts ten-thousandths: -123400 becomes -12.34.
      v.number = raw.size() >= 8 ? static_cast<double>(LoadLE<std::int64_t>(raw)) / 10000.0 : 0.0;
      break;
    case 'I':
      v.integer = raw.size() >= 4 ? LoadLE<std::int32_t>(raw) : 0;
      break;
    case 'D':
      v.day = KeyEncode::DayOf(raw);
      break;
    case 'L':
      // strchr also finds the terminating NUL of its list, so a NUL byte would count as true
      // without the last test.
      v.flag = !raw.empty() && std::strchr("TtYy", raw[0]) != nullptr && raw[0] != '\0';
      break;
  }
  return v;
}

}  // namespace

// Walks the tree recursively, filling the member that matches each node's type. Operands are
// evaluated when kid is called, not beforehand, which lets And, Or and Iif skip those they do not
// need. Node types and child counts must already be consistent, as nothing is checked here.
KeyValue EvaluateNode(const KeyExpr::Node& n, const RecordView& record) {
  const auto kid = [&](std::size_t i) { return EvaluateNode(*n.kids[i], record); };
  KeyValue v;
  switch (n.op) {
    case Op::Field:
      return FieldValue(n, record);
    case Op::Literal:
      return n.literal;
    case Op::Add: {
      const KeyValue a = kid(0), b = kid(1);
      const auto& ka = *n.kids[0];
      const auto& kb = *n.kids[1];
      if (n.type == ValueType::Character) {
        v.text = a.text + b.text;
      } else if (n.type == ValueType::Date) {
        const bool dateFirst = ka.type == ValueType::Date;
        const std::int64_t day = dateFirst ? a.day : b.day;
        const double add = dateFirst ? AsNumber(kb, b) : AsNumber(ka, a);
        // A blank date stays blank whatever is added. The clamp keeps llround within range for
        // huge numbers, and its limit of ten million days is already wider than the calendar
        // DayToText accepts.
        v.day = day == 0 ? 0 : day + static_cast<std::int64_t>(std::llround(std::clamp(add, -1e7, 1e7)));
      } else {
        // Integer operands are added as doubles, so the sum cannot overflow 32 bits.
        v.number = AsNumber(ka, a) + AsNumber(kb, b);
      }
      return v;
    }
    case Op::Subtract: {
      const KeyValue a = kid(0), b = kid(1);
      const auto& ka = *n.kids[0];
      const auto& kb = *n.kids[1];
      if (n.type == ValueType::Character) {
        // xBase "-" moves the left operand's trailing blanks to the end.
        const std::string_view left = RTrim(a.text);
        // "AB  " minus "CD" gives "ABCD  ": the total length is unchanged.
        v.text = std::string(left) + b.text + std::string(a.text.size() - left.size(), ' ');
      } else if (n.type == ValueType::Date) {
        v.day = a.day == 0 ? 0 : a.day - static_cast<std::int64_t>(std::llround(std::clamp(AsNumber(kb, b), -1e7, 1e7)));
      } else if (ka.type == ValueType::Date) {
        // A difference in days; a blank date takes part as day 0.
        v.number = static_cast<double>(a.day - b.day);
      } else {
        v.number = AsNumber(ka, a) - AsNumber(kb, b);
      }
      return v;
    }
    case Op::Negate:
      v.number = -AsNumber(*n.kids[0], kid(0));
      return v;
    case Op::Compare: {
      const KeyValue a = kid(0), b = kid(1);
      const auto& ka = *n.kids[0];
      const auto& kb = *n.kids[1];
      // The left operand's type picks the comparison, and the right one is read through the same
      // member. Numbers fall to the default, where Integer and Numeric may be mixed.
      switch (ka.type) {
        case ValueType::Character: v.flag = CompareText(n.cmp, a.text, b.text); break;
        case ValueType::Date: v.flag = CompareOrdered(n.cmp, a.day, b.day); break;
        case ValueType::Logical: v.flag = CompareOrdered(n.cmp, a.flag, b.flag); break;
        default: v.flag = CompareOrdered(n.cmp, AsNumber(ka, a), AsNumber(kb, b)); break;
      }
      return v;
    }
    case Op::And:
      v.flag = kid(0).flag && kid(1).flag;
      return v;
    case Op::Or:
      v.flag = kid(0).flag || kid(1).flag;
      return v;
    case Op::Not:
      v.flag = !kid(0).flag;
      return v;
    case Op::Iif: {
      const std::size_t pick = kid(0).flag ? 1 : 2;
      v = kid(pick);
      // The branches may differ in numeric type, but the parent reads the member named by this
      // node's type. An integer 7 chosen in a Numeric node must therefore be moved to number as
      // 7.0.
      if (n.type == ValueType::Numeric && n.kids[pick]->type == ValueType::Integer) v.number = v.integer;
      return v;
    }
    case Op::Str:
      v.text = FormatStr(AsNumber(*n.kids[0], kid(0)), n.arg1, n.arg2);
      return v;
    case Op::Upper:
    case Op::Lower:
      // Only ASCII letters change, so a key never depends on the machine's locale.
      v = kid(0);
      v.text = n.op == Op::Upper ? AsciiUpper(v.text) : AsciiLower(v.text);
      return v;
    case Op::Trim:
      // The view points into a temporary that lasts until the end of the statement, so it is
      // copied at once.
      v.text = std::string(RTrim(kid(0).text));
      return v;
    case Op::LTrim:
      v.text = std::string(LTrim(kid(0).text));
      return v;
    case Op::AllTrim:
      v.text = std::string(LTrim(RTrim(kid(0).text)));
      return v;
    case Op::Dtos:
      v.text = DayToText(kid(0).day);
      return v;
    case Op::Substr: {
      const std::string s = kid(0).text;
      // arg1 counts from 1: on "ABCDE", arg1 = 3 and arg2 = 2 give "CD". A start past the end
      // leaves the text empty; without the test below, substr could throw.
      const std::size_t start = static_cast<std::size_t>(n.arg1 - 1);
      if (start < s.size()) v.text = s.substr(start, static_cast<std::size_t>(n.arg2));
      return v;
    }
    case Op::Right: {
      const std::string s = kid(0).text;
      // Capping the length keeps the subtraction below from wrapping; a text shorter than arg1 is
      // returned whole.
      const std::size_t len = std::min(s.size(), static_cast<std::size_t>(n.arg1));
      v.text = s.substr(s.size() - len);
      return v;
    }
  }
  return v;
}

// Encodes the root's value by the key type. SeekKey must use the same byte forms, or searches
// would not match the stored keys.
std::string KeyExpr::Evaluate(const RecordView& record) const {
  const KeyValue v = EvaluateNode(*root_, record);
  switch (type_) {
    case KeyType::Character:
      // Every key has the expression's full width: shorter results (TRIM) are blank-padded.
      return KeyEncode::Character(v.text, length_);
    case KeyType::Numeric:
      return KeyEncode::Number(v.number);
    case KeyType::Date:
      // A blank date is day 0 here, giving the same key as KeyEncode::Date does for blank text.
      return KeyEncode::Number(static_cast<double>(v.day));
    case KeyType::Integer:
      return KeyEncode::Integer(v.integer);
  }
  return {};
}

std::string KeyExpr::SeekKey(std::string_view text) const {
  switch (type_) {
    case KeyType::Character:
      // Cut but not padded, unlike in Evaluate: "AB" for a ten-byte key stays two bytes, a prefix
      // of the keys that start with it.
      return std::string(text.substr(0, static_cast<std::size_t>(length_)));
    case KeyType::Numeric:
      // Text that is not a number seeks the key of 0.
      return KeyEncode::Number(ParseNumber(text));
    case KeyType::Date:
      // Trimming comes first because KeyEncode::Date takes exactly eight bytes and treats any
      // other length as blank.
      return KeyEncode::Date(TrimBlanks(text));
    case KeyType::Integer: {
      // The clamp must precede the cast, since converting an out-of-range double is undefined.
      // "2.5" seeks 3, and "3e9" seeks 2147483647.
      const double v = std::clamp(std::round(ParseNumber(text)), -2147483648.0, 2147483647.0);
      return KeyEncode::Integer(static_cast<std::int32_t>(v));
    }
  }
  return {};
}

}  // namespace corvanta::dbase
