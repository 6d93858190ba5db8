#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "odbc/DriverKind.h"

namespace corvanta {

// Collects the column names and values of one row and writes them as the text of an
// INSERT or UPDATE in the dialect of a database kind. A quoted value is data: it is escaped
// and written as a string literal. An unquoted value is SQL text (a number, null, a to_date
// expression) and goes in unchanged, so text from outside is only ever added quoted.
class TSql {
 public:
  explicit TSql(TDriverKind kind) : FKind(kind) {}

  // Empties the builder; with allowDuplicates, AddField appends a name already present.
  void Clear(bool allowDuplicates);
  // Index of the first field of that name (letter case ignored); -1 when absent.
  std::int32_t IndexOf(const std::string& name) const;
  // The stored value text of the first field of that name; "" when absent.
  std::string GetValue(const std::string& name) const;
  // Adds a field: name lower-cased, value trimmed of characters of code 32 and below, and
  // "null" for an empty unquoted value. A name already present (duplicates not allowed)
  // keeps its value; its index is returned either way.
  std::int32_t AddField(const std::string& name, const std::string& value, bool quoted);
  std::int32_t AddInteger(const std::string& name, std::int32_t value);
  std::int32_t AddFloat(const std::string& name, double value);
  // An unquoted date expression: to_date('value', 'format') for Oracle, {value} for FoxPro,
  // the value itself for the other kinds.
  std::int32_t AddDate(const std::string& name, const std::string& value, const std::string& format);
  // Replaces the value and flag of the first field of that name, or adds it.
  void SetField(const std::string& name, const std::string& value, bool quoted);

  // Single quotes doubled; for MySQL backslashes doubled too. A NUL becomes a blank.
  std::string EscapeValue(const std::string& value) const;
  // The name as written: in brackets with FBracketNames, else in double quotes when it holds
  // a blank or a hyphen.
  std::string QuoteName(const std::string& name) const;

  // prefix + " set " + name=value, ... [+ " " + where]
  std::string BuildUpdate(const std::string& prefix, const std::string& where) const;
  // prefix + " (" + names + ") " + valuesWord + " (" + values + ")" + suffix
  std::string BuildInsert(const std::string& prefix, const std::string& valuesWord,
                          const std::string& suffix) const;

  TDriverKind Kind() const { return FKind; }
  std::int32_t Count() const { return static_cast<std::int32_t>(FNames.size()); }

  bool FBracketNames = false;  // option: names in square brackets

 private:
  // The escaped value, the name as written, the field's value as written, onto out.
  void AppendEscaped(std::string& out, const std::string& value) const;
  void AppendName(std::string& out, const std::string& name) const;
  void AppendValue(std::string& out, std::size_t index) const;

  TDriverKind FKind;
  bool FAllowDuplicates = false;
  std::vector<std::string> FNames;
  std::vector<std::string> FValues;
  std::vector<bool> FQuoted;
};

// A double in general decimal form with a period: at most 15 significant digits, no
// trailing zeros, exponent form ("1.5E-7", "1E20") below 0.00001 or beyond 15 digits.
std::string SqlFloatText(double value);

}  // namespace corvanta
