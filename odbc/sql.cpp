/*
 * Keeps the fields of a row in three parallel lists (name, value text, quoted flag) and turns them
 * into statement text. The other Add methods hand their text to AddField, which tidies a value
 * once, on the way in; a quoted value is escaped only when BuildUpdate or BuildInsert writes it,
 * so GetValue returns it plain. Both builders walk the lists by index, so the lists must stay
 * equal in length. Fields stay until Clear, which is needed between rows.
 */
#include "odbc/sql.h"
#include "support/AsciiCase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "odbc/ODBCDef.h"
#include "support/FileSys.h"

namespace corvanta {

namespace {

// The null test follows the trimming, so an unquoted value of blanks alone becomes null too, while
// a quoted one stays empty and is later written as ''.
std::string StoredValue(const std::string& value, bool quoted) {
  std::string v = TrimControl(value);
  if (v.empty() && !quoted) v = "null";
  return v;
}

}  // namespace

void TSql::Clear(bool allowDuplicates) {
  FNames.clear();
  FValues.clear();
  FQuoted.clear();
  FAllowDuplicates = allowDuplicates;
}

std::int32_t TSql::IndexOf(const std::string& name) const {
  // The stored names are lower case; comparing without case spares a lowered copy per call.
  for (std::size_t i = 0; i < FNames.size(); ++i)
    if (EqualNoCase(FNames[i], name)) return static_cast<std::int32_t>(i);
  return -1;
}

std::string TSql::GetValue(const std::string& name) const {
  const std::int32_t i = IndexOf(name);
  return i < 0 ? "" : FValues[static_cast<std::size_t>(i)];
}

std::int32_t TSql::AddField(const std::string& name, const std::string& value, bool quoted) {
  const std::int32_t existing = IndexOf(name);
  if (existing >= 0 && !FAllowDuplicates) return existing;
  FNames.push_back(AsciiLower(name));
  FValues.push_back(StoredValue(value, quoted));
  FQuoted.push_back(quoted);
  return Count() - 1;
}

std::int32_t TSql::AddInteger(const std::string& name, std::int32_t value) {
  return AddField(name, std::to_string(value), false);
}

std::int32_t TSql::AddFloat(const std::string& name, double value) {
  return AddField(name, SqlFloatText(value), false);
}

std::int32_t TSql::AddDate(const std::string& name, const std::string& value, const std::string& format) {
  std::string v;
  // AppendValue copies an unquoted field unchanged, so quotes inside the Oracle literals must be
  // doubled here. The Oracle and FoxPro wrapping keeps even an empty date from becoming null; for
  // the other kinds AddField makes it null.
  if (FKind == dkOracle)
    v = "to_date('" + EscapeValue(value) + "', '" + EscapeValue(format) + "')";
  else if (FKind == dkFoxPro)
    v = "{" + value + "}";
  else
    v = value;
  return AddField(name, v, false);
}

void TSql::SetField(const std::string& name, const std::string& value, bool quoted) {
  const std::int32_t i = IndexOf(name);
  if (i < 0) {
    AddField(name, value, quoted);
    return;
  }
  FValues[static_cast<std::size_t>(i)] = StoredValue(value, quoted);
  FQuoted[static_cast<std::size_t>(i)] = quoted;
}

std::string TSql::EscapeValue(const std::string& value) const {
  std::string s;
  AppendEscaped(s, value);
  return s;
}

void TSql::AppendEscaped(std::string& out, const std::string& value) const {
  // Statements go to the driver as zero-terminated text, and MariaDB's driver ends a text at a
  // NUL even when given its length: a NUL would end the statement inside its literal.
  const bool backslashes = FKind == dkMySQL;
  out.reserve(out.size() + value.size());
  for (const char c : value) {
    // O'Brien becomes O''Brien. For MySQL a lone backslash at the end would otherwise draw the
    // closing quote into the literal.
    if (c == '\0')
      out += ' ';
    else if (c == '\'')
      out += "''";
    else if (c == '\\' && backslashes)
      out += "\\\\";
    else
      out += c;
  }
}

std::string TSql::QuoteName(const std::string& name) const {
  std::string s;
  AppendName(s, name);
  return s;
}

void TSql::AppendName(std::string& out, const std::string& name) const {
  if (FBracketNames) {
    // A leading bracket, or a leading double quote in the branch below, marks a name as already
    // wrapped.
    if (name.starts_with("[")) {
      out += name;
    } else {
      out += '[';
      out += name;
      out += ']';
    }
  } else if (std::any_of(name.begin(), name.end(), [](char c) { return c == ' ' || c == '-'; }) &&
             !name.starts_with("\"")) {
    out += '"';
    out += name;
    out += '"';
  } else {
    out += name;
  }
}

void TSql::AppendValue(std::string& out, std::size_t index) const {
  const std::string& text = FValues[index];
  if (!FQuoted[index] && !text.empty()) {
    out += text;
    return;
  }
  out += '\'';
  AppendEscaped(out, text);
  out += '\'';
}

// Fields a=1 (unquoted) and b=x (quoted) give: prefix set a=1, b='x'. The where text brings its
// own keyword; when it is empty the statement has no condition and covers the whole table.
std::string TSql::BuildUpdate(const std::string& prefix, const std::string& where) const {
  std::string s = prefix + " set ";
  for (std::size_t i = 0; i < FNames.size(); ++i) {
    if (i > 0) s += ", ";
    AppendName(s, FNames[i]);
    s += '=';
    AppendValue(s, i);
  }
  if (!where.empty()) {
    s += ' ';
    s += where;
  }
  return s;
}

std::string TSql::BuildInsert(const std::string& prefix, const std::string& valuesWord,
                              const std::string& suffix) const {
  // One text, built in place: the names first, then the values after the values word.
  std::size_t size = prefix.size() + valuesWord.size() + suffix.size() + 8;
  // The 8 per field covers two separators, the value's quotes and the name's wrapping; the fixed 8
  // covers 7 characters of parentheses and blanks. Doubled quotes can exceed the estimate, and the
  // string then grows.
  for (std::size_t i = 0; i < FNames.size(); ++i) size += FNames[i].size() + FValues[i].size() + 8;
  std::string s;
  s.reserve(size);
  s += prefix;
  s += " (";
  for (std::size_t i = 0; i < FNames.size(); ++i) {
    if (i > 0) s += ", ";
    AppendName(s, FNames[i]);
  }
  s += ") ";
  s += valuesWord;
  s += " (";
  for (std::size_t i = 0; i < FNames.size(); ++i) {
    if (i > 0) s += ", ";
    AppendValue(s, i);
  }
  s += ')';
  s += suffix;
  return s;
}

std::string SqlFloatText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Catches negative zero too, so no "-0" is written.
  if (value == 0) return "0";

  // 15 significant digits and the decimal exponent, locale-independent.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  std::string digits;
  const char* p = buffer;
  // Keeping digits alone drops the decimal separator, whichever the locale uses. 1234.5 prints as
  // 1.23450000000000e+03 and leaves 12345 with exponent 3.
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text = value < 0 ? "-" : "";
  // The exponent was read after rounding: 999999999999999.9 rounds up to digit 1 with exponent 15
  // and so gives 1E15.
  if (exponent < -5 || exponent >= 15) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text.append(".").append(digits, 1);
    text.append("E").append(std::to_string(exponent));
  } else if (exponent >= 0) {
    // The count of digits before the point: 1500 has digits 15 and exponent 3, so whole is 4 and
    // two zeros are added; 1234.5 splits after its fourth digit.
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      text += digits + std::string(whole - digits.size(), '0');
    } else {
      text += digits.substr(0, whole) + "." + digits.substr(whole);
    }
  } else {
    // 0.00123 has digits 123 and exponent -3, so two zeros follow the point.
    text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return text;
}

}  // namespace corvanta
