/*
 * Derives provinces, states and rural areas from postal and ZIP codes. Each lookup normalises its
 * text first, so blanks and lower case do not matter to callers. A code that fits nothing gives an
 * empty string or false rather than an error.
 */
#include "ZOVPlaces.h"

#include <cctype>
#include <cstring>

namespace corvanta::zov {

std::string NormalisePostal(const std::string& postal) {
  std::string out;
  // The unsigned char matters: toupper is undefined for negative values, which a plain char above
  // 127 can have.
  for (unsigned char c : postal) {
    if (c == ' ' || c == '\t') continue;
    out += static_cast<char>(std::toupper(c));
  }
  return out;
}

std::string CanadianProvince(const std::string& postal) {
  const std::string p = NormalisePostal(postal);
  if (p.empty()) return "";
  switch (p[0]) {
    case 'A': return "NL";
    case 'B': return "NS";
    case 'C': return "PE";
    case 'E': return "NB";
    case 'G': case 'H': case 'J': return "QC";
    case 'K': case 'L': case 'M': case 'N': case 'P': return "ON";
    case 'R': return "MB";
    case 'S': return "SK";
    case 'T': return "AB";
    case 'V': return "BC";
    case 'Y': return "YT";
    case 'X':
      // X0A, X0B and X0C are Nunavut; the rest of X is the Northwest Territories.
      if (p.size() >= 3 && p[1] == '0' && (p[2] == 'A' || p[2] == 'B' || p[2] == 'C')) return "NU";
      return "NT";
    default: return "";
  }
}

bool IsCanadianRural(const std::string& postal) {
  const std::string p = NormalisePostal(postal);
  // The code must also start with a known letter, so a ZIP such as "10001" is not rural although
  // its second character is 0.
  return !CanadianProvince(p).empty() && p.size() >= 2 && p[1] == '0';
}

namespace {

// ZIP prefix ranges (first three digits, inclusive) of the states, from the public USPS list.
struct ZipRange {
  // Both ends belong to the range. Leading zeros vanish, so 5 stands for the prefix "005".
  int from, to;
  const char* state;
};
// The ranges do not overlap, so their order does not affect the result. Gaps are unassigned:
// prefix 269 matches no entry and gives "".
constexpr ZipRange kZipRanges[] = {
    {5, 5, "NY"},     {6, 9, "PR"},     {10, 27, "MA"},   {28, 29, "RI"},   {30, 38, "NH"},   {39, 49, "ME"},
    {50, 54, "VT"},   {55, 55, "MA"},   {56, 59, "VT"},   {60, 69, "CT"},   {70, 89, "NJ"},   {100, 149, "NY"},
    {150, 196, "PA"}, {197, 199, "DE"}, {200, 205, "DC"}, {206, 219, "MD"}, {220, 246, "VA"}, {247, 268, "WV"},
    {270, 289, "NC"}, {290, 299, "SC"}, {300, 319, "GA"}, {320, 349, "FL"}, {350, 369, "AL"}, {370, 385, "TN"},
    {386, 397, "MS"}, {398, 399, "GA"}, {400, 427, "KY"}, {430, 459, "OH"}, {460, 479, "IN"}, {480, 499, "MI"},
    {500, 528, "IA"}, {530, 549, "WI"}, {550, 567, "MN"}, {570, 577, "SD"}, {580, 588, "ND"}, {590, 599, "MT"},
    {600, 629, "IL"}, {630, 658, "MO"}, {660, 679, "KS"}, {680, 693, "NE"}, {700, 714, "LA"}, {716, 729, "AR"},
    {730, 732, "OK"}, {733, 733, "TX"}, {734, 749, "OK"}, {750, 799, "TX"}, {800, 816, "CO"}, {820, 831, "WY"},
    {832, 838, "ID"}, {840, 847, "UT"}, {850, 865, "AZ"}, {870, 884, "NM"}, {885, 885, "TX"}, {889, 898, "NV"},
    {900, 961, "CA"}, {967, 968, "HI"}, {970, 979, "OR"}, {980, 994, "WA"}, {995, 999, "AK"},
};

}  // namespace

std::string UsState(const std::string& zip) {
  const std::string z = NormalisePostal(zip);
  if (z.size() < 3) return "";
  for (int i = 0; i < 3; ++i)
    if (!std::isdigit(static_cast<unsigned char>(z[i]))) return "";
  // "02139" gives 0 x 100 + 2 x 10 + 1 = 21, which lies in 10 to 27, so "MA".
  const int prefix = (z[0] - '0') * 100 + (z[1] - '0') * 10 + (z[2] - '0');
  for (const auto& r : kZipRanges)
    if (prefix >= r.from && prefix <= r.to) return r.state;
  return "";
}

}  // namespace corvanta::zov
