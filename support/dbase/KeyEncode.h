#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace corvanta::dbase {

// What a key's bytes mean; the index file does not record it, the expression decides.
enum class KeyType { Character, Numeric, Date, Integer };

// The byte forms of index keys. Every form compares correctly as unsigned bytes (memcmp).
namespace KeyEncode {

inline constexpr int kNumberLength = 8;   // Numeric and Date keys
inline constexpr int kIntegerLength = 4;  // Integer keys

// The text cut or padded with blanks to `length` bytes.
std::string Character(std::string_view text, int length);

// The 8-byte sortable form of a double: big-endian IEEE, top bit flipped for values >= 0,
// all bits inverted for negative values. -0.0 encodes as 0.0.
std::string Number(double value);
// The inverse of Number; 0.0 when the key is not 8 bytes.
double DecodeNumber(std::string_view key);

// A date "YYYYMMDD" as the sortable form of its Julian day number; a blank or invalid
// date gives Number(0.0), which sorts before every real date.
std::string Date(std::string_view yyyymmdd);
// Julian day number of a Gregorian date (2000-01-01 -> 2451545); 0 when invalid.
std::int64_t JulianDay(int year, int month, int day);
// The Gregorian date of a Julian day number (the inverse of JulianDay).
void CivilFromJulian(std::int64_t jdn, int& year, int& month, int& day);
// Julian day number of the first eight bytes "YYYYMMDD"; 0 when blank or invalid.
std::int64_t DayOf(std::string_view yyyymmdd);

// The 4-byte form of an integer: big-endian with the sign bit flipped.
std::string Integer(std::int32_t value);
std::int32_t DecodeInteger(std::string_view key);

// The byte a tag of this type pads its trailing count with: blank for character keys,
// NUL for the binary forms.
inline char PadByte(KeyType type) { return type == KeyType::Character ? ' ' : '\0'; }

}  // namespace KeyEncode
}  // namespace corvanta::dbase
