#pragma once
#include <string>

namespace corvanta::zov {

// Upper-cases ASCII letters and drops blanks: " m5v 3l9" -> "M5V3L9".
std::string NormalisePostal(const std::string& postal);

// Province or territory of a Canadian postal code from its first letter ("ON" for M5V 3L9);
// "" when the code does not start with a letter that Canada Post uses.
std::string CanadianProvince(const std::string& postal);

// A Canadian forward sortation area with the digit 0 is a rural area: "K0A 1A0".
bool IsCanadianRural(const std::string& postal);

// US state of a ZIP code from its three-digit prefix ("NY" for 10001); "" when the code
// does not start with three digits of an assigned range.
std::string UsState(const std::string& zip);

}  // namespace corvanta::zov
