/*
 * Holds the fixed sample places, countries, Canadian postal codes and US zip codes, as lists built
 * on the first call and then shared by reference. The folder tests look up several of these rows
 * by key, so a change here can break them.
 */
#include "tools/Places.h"

namespace corvanta::sample {

const std::vector<Country>& Countries() {
  // The tests expect "CN" right after "CA" in code order; a new code between them, such as "CH",
  // would break that step.
  static const std::vector<Country> countries = {
      {"AU", "Australia"},   {"BR", "Brazil"},         {"CA", "Canada"},
      {"CN", "China"},       {"DE", "Germany"},        {"FR", "France"},
      {"GB", "United Kingdom"}, {"HK", "Hong Kong"},   {"IN", "India"},
      {"IT", "Italy"},       {"JP", "Japan"},          {"KR", "Korea, Republic of"},
      {"MX", "Mexico"},      {"NL", "Netherlands"},    {"US", "United States"},
  };
  return countries;
}

// City halls and landmarks of a few cities, and the areas around them.
const std::vector<CanadianPlace>& CanadianPlaces() {
  // A full code has six characters, and a row ending in "***" stands for its whole area. Areas
  // such as K1A have only the area row, which the tests seek as "K1A***".
  static const std::vector<CanadianPlace> places = {
      // postal, town, province, slic
      {"A1C5M2", "St. John's", "NL", "01110"},
      {"A1C***", "St. John's", "NL", "01110"},
      {"B3J3A5", "Halifax", "NS", "02210"},
      {"B3J***", "Halifax", "NS", "02210"},
      {"G1R4S9", "Quebec", "QC", "03305"},
      {"G1R***", "Quebec", "QC", "03305"},
      {"H2Y1C6", "Montreal", "QC", "04120"},
      {"H2Y***", "Montreal", "QC", "04120"},
      {"H3B***", "Montreal", "QC", "04130"},
      {"K0A***", "Carp", "ON", "05030"},
      {"K1A***", "Ottawa", "ON", "05010"},
      {"K1P1J1", "Ottawa", "ON", "05020"},
      {"K1P***", "Ottawa", "ON", "05020"},
      {"L5B3C1", "Mississauga", "ON", "06240"},
      {"L5B***", "Mississauga", "ON", "06240"},
      {"M5H2N2", "Toronto", "ON", "07110"},
      {"M5H***", "Toronto", "ON", "07110"},
      {"M5V3L9", "Toronto", "ON", "07150"},
      {"M5V***", "Toronto", "ON", "07150"},
      {"R3B1B9", "Winnipeg", "MB", "820"},
      {"R3B***", "Winnipeg", "MB", "820"},
      {"T2P2M5", "Calgary", "AB", "09310"},
      {"T2P***", "Calgary", "AB", "09310"},
      {"T5J2R7", "Edmonton", "AB", "09420"},
      {"T5J***", "Edmonton", "AB", "09420"},
      {"V5Y1V4", "Vancouver", "BC", "10510"},
      {"V5Y***", "Vancouver", "BC", "10510"},
      {"V6B***", "Vancouver", "BC", "10520"},
  };
  return places;
}

const std::vector<UsPlace>& UsPlaces() {
  // Zip codes are text, so "02108" keeps its leading zero. The blank in " 7" is deliberate data: a
  // test expects it back unchanged.
  static const std::vector<UsPlace> places = {
      // zip, city, state, center, rrdd
      {"02108", "Boston", "MA", "BOS01", "12"},
      {"10001", "New York", "NY", "NYC03", "07"},
      {"10007", "New York", "NY", "NYC01", " 7"},
      {"14202", "Buffalo", "NY", "BUF", "05"},
      {"33131", "Miami", "FL", "MIA02", "21"},
      {"48226", "Detroit", "MI", "DTW01", "09"},
      {"60601", "Chicago", "IL", "CHI01", "14"},
      {"60602", "Chicago", "IL", "CHI01", "14"},
      {"90012", "Los Angeles", "CA", "LAX04", "31"},
      {"94102", "San Francisco", "CA", "SFO02", "33"},
      {"98101", "Seattle", "WA", "SEA01", "36"},
  };
  return places;
}

}  // namespace corvanta::sample
