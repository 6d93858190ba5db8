#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The byte forms of dBase field values and their texts. Nothing here allocates unless it
// writes into a std::string, and nothing depends on the C locale (tables always use '.').

namespace corvanta::dbase::FieldCodec {

// Without trailing (or leading) blanks and NULs.
std::string_view TrimRight(std::string_view text);
std::string_view TrimLeft(std::string_view text);
inline std::string_view Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

// A number's text as N and F fields store it or a user types it: blanks around it, an
// optional sign, digits with an optional point and exponent; text after the number is
// ignored (as xBase VAL does). False (value 0) when no number starts the text.
bool ParseNumber(std::string_view text, double& value);

// `value` right-aligned in exactly `width` bytes at `out` with `decimals` places, rounded
// half away from zero on its shortest decimal form (2.675 gives "2.68"); asterisks when it
// does not fit or is not finite. -0 is written as 0.
void FormatNumber(double value, int width, int decimals, char* out);
// FormatNumber for an integer, without going through a double's decimal form.
void FormatInteger(std::int32_t value, int width, int decimals, char* out);
// The shortest text that reads back as the same double ("0.1", "-3", "1e+300").
void ShortestText(double value, std::string& out);

// T, t, Y and y are true.
inline bool IsTrue(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }
// Text to a logical byte: "T"/"Y"/".T." (any case) true, "F"/"N"/".F." false, blank ' ';
// false when the text is none of these.
bool ParseLogical(std::string_view text, char& out);

// Eight bytes YYYYMMDD from "YYYYMMDD", "YYYY-MM-DD", "MM/DD/YYYY" or "MM/DD/YY" (years
// below 50 are 20xx); blank text gives eight blanks. False for anything else or an
// impossible date.
bool ParseDate(std::string_view text, char out[8]);
bool ValidDate(int year, int month, int day);

// T fields: 4-byte LE Julian day, 4-byte LE milliseconds since midnight. As text
// "YYYYMMDDHHMMSS"; "" when the day is 0 (or the bytes are blank).
void DateTimeText(std::string_view raw8, std::string& out);
// From "YYYYMMDD[HHMMSS]" (blank gives zeros); false for anything else.
bool ParseDateTime(std::string_view text, char out[8]);

// Y fields: 8-byte LE value x 10000. As text with four decimals ("-12.3400").
void CurrencyText(std::int64_t units, std::string& out);

// Little-endian integers and doubles at unaligned addresses.
std::int32_t GetInt32(const char* p);
void PutInt32(char* p, std::int32_t v);
std::int64_t GetInt64(const char* p);
void PutInt64(char* p, std::int64_t v);
double GetDouble(const char* p);
void PutDouble(char* p, double v);
std::uint16_t GetUInt16(const char* p);
void PutUInt16(char* p, std::uint16_t v);
std::uint32_t GetUInt32(const char* p);
void PutUInt32(char* p, std::uint32_t v);
std::uint32_t GetUInt32BE(const char* p);
void PutUInt32BE(char* p, std::uint32_t v);
std::uint16_t GetUInt16BE(const char* p);
void PutUInt16BE(char* p, std::uint16_t v);

}  // namespace corvanta::dbase::FieldCodec
