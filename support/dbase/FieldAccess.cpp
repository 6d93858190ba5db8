/*
 * Converts between a field's bytes in the current record and text, logical, integer or double
 * values, choosing the form by the field's type letter. Reads decode the table's raw bytes through
 * FieldCodec, while memo types go through the table's ReadMemo and WriteMemo. Stores either encode
 * into a local buffer and pass it to SetRaw, or write straight into the bytes that ChangeField
 * returns. A number that does not fit ends in TooWide, which leaves a note on the table and makes
 * the store return false.
 */
#include "support/dbase/FieldAccess.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "support/dbase/FieldCodec.h"

namespace corvanta::dbase::FieldAccess {
namespace {

using namespace FieldCodec;

// Y holds a whole number of ten-thousandths: 12.5 is stored as 125000.
constexpr double kCurrencyScale = 10000.0;

// The text of a binary field (I, B, Y, T); false for other types.
bool BinaryText(const DbfField& f, std::string_view raw, std::string& out) {
  switch (f.type) {
    case 'I': {
      char buf[16];
      // The longest value, -2147483648, takes 11 characters, so the buffer always suffices.
      const auto r = std::to_chars(buf, buf + sizeof buf, GetInt32(raw.data()));
      out.assign(buf, static_cast<std::size_t>(r.ptr - buf));
      return true;
    }
    case 'B': ShortestText(GetDouble(raw.data()), out); return true;
    case 'Y': CurrencyText(GetInt64(raw.data()), out); return true;
    case 'T': DateTimeText(raw, out); return true;
    default: return false;
  }
}

// Copies as many bytes as the field is wide, so `bytes` must hold at least that many.
bool Store(Table& table, int index, const char* bytes) {
  return table.SetRaw(index, std::string_view(bytes, static_cast<std::size_t>(table.Field(index).length)));
}

// Writes the field in place with `write(at)`; false when the record cannot be changed.
template <typename Write>
bool StoreInPlace(Table& table, int index, Write write) {
  char* at = table.ChangeField(index);
  if (at) write(at);
  return at != nullptr;
}

// A double as a 32-bit integer: towards zero, clamped; NaN gives 0.
std::int32_t Clamp(double v) {
  if (std::isnan(v)) return 0;
  // The limits are tested before the cast, because converting a double outside the integer's range
  // is undefined.
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// A value the field is too narrow for: N and F hold asterisks (as dBase stores it), I and Y
// keep what they held. Noted on the table for the session's report; false.
[[gnu::noinline, gnu::cold]] bool TooWide(Table& table, int index, std::string_view value) {
  // Always returns false, so that a caller can end with `Fits(...) || TooWide(...)`.
  const DbfField& f = table.Field(index);
  table.Note("the value " + std::string(value) + " does not fit field " + f.name + " (" + f.type + " " +
             std::to_string(f.length) + "," + std::to_string(f.decimals) + ") of " + table.Path());
  return false;
}

// The value in plain digits where that stays short, so that an operator reads it at once.
[[gnu::noinline, gnu::cold]] bool TooWide(Table& table, int index, double value) {
  char buf[64];
  // 100000 is noted as 100000, where the shortest form would be 1e+05.
  if (std::fabs(value) < 1e15) {
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return TooWide(table, index, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
  std::string text;
  ShortestText(value, text);
  return TooWide(table, index, text);
}

// Asterisks start a stored number only when it did not fit.
bool Fits(const char* stored) { return stored[0] != '*'; }

bool StoreBinaryNumber(Table& table, int index, double value) {
  const DbfField& f = table.Field(index);
  char buf[8];
  switch (f.type) {
    case 'I': {
      // Rounds halves away from zero, so 2.5 is stored as 3, whereas Integer cuts towards zero
      // when reading. The negated range test below also catches NaN, for which both comparisons
      // are false.
      const double r = std::round(value);
      if (!(r >= -2147483648.0 && r <= 2147483647.0)) return TooWide(table, index, value);
      PutInt32(buf, static_cast<std::int32_t>(r));
      return Store(table, index, buf);
    }
    case 'B': PutDouble(buf, value); return Store(table, index, buf);
    case 'Y': {
      // 1.23456 becomes 12345.6 and then 12346 units, that is 1.2346. The limit below lies just
      // under 2^63, so the cast stays in range.
      const double units = std::round(value * kCurrencyScale);
      if (!(std::fabs(units) < 9.2e18)) return TooWide(table, index, value);
      PutInt64(buf, static_cast<std::int64_t>(units));
      return Store(table, index, buf);
    }
    default: return false;
  }
}

}  // namespace

bool Text(Table& table, int index, std::string& out) {
  const DbfField& f = table.Field(index);
  const std::string_view raw = table.Raw(index);
  switch (f.type) {
    case 'N': case 'F': { const auto t = Trim(raw); out.assign(t.data(), t.size()); return true; }
    case 'M': case 'G': return table.ReadMemo(index, out);
    default:
      // BinaryText leaves `out` alone for types it does not know, such as C, D and L, which are
      // then copied without their padding.
      if (BinaryText(f, raw, out)) return true;
      const auto t = TrimRight(raw);
      out.assign(t.data(), t.size());
      return true;
  }
}

bool RawText(Table& table, int index, std::string& out) {
  const DbfField& f = table.Field(index);
  const std::string_view raw = table.Raw(index);
  if (f.type == 'M' || f.type == 'G') return table.ReadMemo(index, out);
  // Nothing is trimmed here: a C field of width 5 holding "AB" gives "AB" and three blanks.
  if (!BinaryText(f, raw, out)) out.assign(raw.data(), raw.size());
  return true;
}

bool Logical(const Table& table, int index) {
  // The type is tested first, so byte 0 is looked at only in an L field.
  return table.Field(index).type == 'L' && IsTrue(table.Raw(index)[0]);
}

double Number(const Table& table, int index) {
  const DbfField& f = table.Field(index);
  const std::string_view raw = table.Raw(index);
  double v = 0.0;
  switch (f.type) {
    // ParseNumber sets `v` to 0 before it parses, so its result can be ignored: text that is no
    // number counts as 0.
    case 'C': case 'N': case 'F': ParseNumber(raw, v); return v;
    case 'I': return GetInt32(raw.data());
    case 'B': return GetDouble(raw.data());
    case 'Y': return static_cast<double>(GetInt64(raw.data())) / kCurrencyScale;
    default: return 0.0;
  }
}

std::int32_t Integer(const Table& table, int index) {
  const DbfField& f = table.Field(index);
  if (f.type == 'I') return GetInt32(table.Raw(index).data());
  // An N field holding 3.9 gives 3, and one holding 9999999999 gives 2147483647.
  return Clamp(Number(table, index));
}

bool StoreText(Table& table, int index, std::string_view text) {
  const DbfField& f = table.Field(index);
  const std::size_t width = static_cast<std::size_t>(f.length);
  // Ample for the types encoded here, of which N and F are the widest at 20 bytes. C fields are
  // written in place and do not use it.
  char buf[256];
  double v = 0.0;
  switch (f.type) {
    case 'C':
      return StoreInPlace(table, index, [&](char* at) {
        // Longer text is cut to the width and still counts as stored; shorter text is padded with
        // blanks.
        const std::size_t n = std::min(width, text.size());
        std::memcpy(at, text.data(), n);
        std::memset(at + n, ' ', width - n);
      });
    case 'N': case 'F':
      // Blank text is stored as blanks and not as 0, so an empty number stays apart from a zero.
      if (Trim(text).empty()) {
        std::memset(buf, ' ', width);
      } else {
        if (!ParseNumber(text, v)) return false;
        FormatNumber(v, f.length, f.decimals, buf);
      }
      // The asterisks are stored first and the misfit is noted afterwards. When Store fails, no
      // note is made.
      return Store(table, index, buf) && (Fits(buf) || TooWide(table, index, Trim(text)));
    // The parse comes first in this and the next two cases, so text it refuses never reaches the
    // record.
    case 'L': return ParseLogical(text, buf[0]) && Store(table, index, buf);
    case 'D': return ParseDate(text, buf) && Store(table, index, buf);
    case 'T': return ParseDateTime(text, buf) && Store(table, index, buf);
    case 'M': case 'G': return table.WriteMemo(index, text);
    case 'I': case 'B': case 'Y':
      // Blank text leaves `v` at 0, so I, B and Y fields then store zero.
      if (!Trim(text).empty() && !ParseNumber(text, v)) return false;
      return StoreBinaryNumber(table, index, v);
    default: return false;
  }
}

bool StoreLogical(Table& table, int index, bool value) {
  if (table.Field(index).type != 'L') return false;
  return StoreInPlace(table, index, [value](char* at) { *at = value ? 'T' : 'F'; });
}

bool StoreNumber(Table& table, int index, double value) {
  const DbfField& f = table.Field(index);
  if (f.type == 'N' || f.type == 'F') {
    // Formats directly into the record, so the asterisks of a number that is too wide stay there
    // although the result is false.
    char* at = table.ChangeField(index);
    if (!at) return false;
    FormatNumber(value, f.length, f.decimals, at);
    return Fits(at) || TooWide(table, index, value);
  }
  return StoreBinaryNumber(table, index, value);
}

bool StoreInteger(Table& table, int index, std::int32_t value) {
  const DbfField& f = table.Field(index);
  if (f.type == 'I') {
    char buf[4];
    // Needs no rounding or range test, as the value already has the field's own form.
    PutInt32(buf, value);
    return Store(table, index, buf);
  }
  if (f.type == 'N' || f.type == 'F') {
    char* at = table.ChangeField(index);
    if (!at) return false;
    FormatInteger(value, f.length, f.decimals, at);
    return Fits(at) || TooWide(table, index, std::to_string(value));
  }
  // Every 32-bit integer is exact as a double, so B and Y lose nothing on this way.
  return StoreNumber(table, index, value);
}

}  // namespace corvanta::dbase::FieldAccess
