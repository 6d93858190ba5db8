#include "tools/SampleBid.h"

namespace corvanta::sample {

// The bid selects the levels its shipments were sent at; the expansion adds the others.
// International shipments are packages only, so their expansion also makes letter copies.
// Domestic ground letters (code 68, level 0) are selected: their one-piece rows get no
// copies, as the bid is not multi-piece only, while a two-piece one does.
const std::vector<Selection>& SampleSelections() {
  static const std::vector<Selection> selections = {
      {"d1pkg", 5200, 4800}, {"d3pkg", 1300, 1100}, {"d2ltr", 2600, 2400}, {"d0ltr", 1500, 1400},
      {"s1pkg", 1800, 1500}, {"s2ltr", 900, 800},   {"i2pkg", 700, 650},
  };
  return selections;
}

const std::vector<Shipment>& SampleShipments() {
  static const std::vector<Shipment> shipments = {
      // market, level, letter, pieces, weight, postal, city, country, from, crate
      {'D', 1, false, 3, 24.5, "M5V 3L9", "Toronto", "CA", "", 21.40},
      {'D', 1, false, 1, 6.2, "M5H 2N2", "", "CA", "", 9.85},
      {'D', 1, false, 2, 15.0, "K1P 1J1", "Ottawa", "CA", "", 18.10},
      {'D', 1, false, 4, 38.0, "H2Y 1C6", "", "CA", "", 36.75},
      {'D', 1, false, 1, 3.5, "T2P 2M5", "Calgary", "CA", "", 14.20},
      {'D', 1, false, 6, 52.0, "V5Y 1V4", "", "CA", "", 61.30},
      {'D', 1, false, 2, 11.0, "R3B 1B9", "Winnipeg", "CA", "", 19.95},
      {'D', 1, false, 1, 2.2, "B3J 3A5", "", "CA", "K1P 1J1", 12.60},
      {'D', 3, false, 1, 4.0, "M5V 1J1", "", "CA", "", 16.90},
      {'D', 3, false, 2, 9.0, "H3B 4W5", "Montreal", "CA", "", 27.40},
      {'D', 3, false, 1, 1.5, "T5J 2R7", "", "CA", "", 19.80},
      {'D', 3, false, 1, 2.0, "G1R4S9", "Quebec", "CA", "", 17.25},
      {'D', 3, false, 1, 0.8, "K1A", "", "CA", "", 13.10},
      // A rural destination (0 as the postal code's second character): an extended-area surcharge.
      {'D', 3, false, 2, 7.0, "K0A 1L0", "Carp", "CA", "", 24.95},
      {'D', 2, true, 1, 0.5, "M5H 2N2", "Toronto", "CA", "", 7.45},
      {'D', 2, true, 1, 0.5, "K1A 0A6", "", "CA", "", 8.10},
      {'D', 2, true, 1, 0.4, "A1C 5M2", "St. John's", "CA", "", 11.30},
      {'D', 2, true, 1, 0.5, "L5B 3C1", "", "CA", "", 6.90},
      {'D', 2, true, 1, 0.3, "V6B 4Y8", "Vancouver", "CA", "K1P 1J1", 10.75},
      {'D', 0, true, 1, 0.5, "M5V 3L9", "Toronto", "CA", "", 5.95},
      {'D', 0, true, 1, 0.4, "H2Y 1C6", "", "CA", "K1P 1J1", 6.40},
      {'D', 0, true, 2, 0.9, "T2P 2M5", "Calgary", "CA", "", 9.80},
      {'S', 1, false, 2, 14.0, "10001", "New York", "US", "", 38.60},
      {'S', 1, false, 1, 4.5, "60601", "", "US", "", 22.15},
      {'S', 1, false, 3, 27.0, "90012", "Los Angeles", "US", "", 71.90},
      {'S', 1, false, 1, 8.0, "98101", "", "US", "", 31.40},
      {'S', 1, false, 2, 9.5, "02108", "Boston", "US", "", 29.80},
      {'S', 1, false, 1, 5.0, "48226-3401", "Detroit", "US", "", 20.55},
      {'S', 1, false, 1, 3.0, "14202", "", "US", "K1P 1J1", 18.35},
      {'S', 2, true, 1, 0.5, "10007", "", "US", "", 14.90},
      {'S', 2, true, 1, 0.4, "94102", "San Francisco", "US", "", 16.20},
      {'S', 2, true, 1, 0.6, "33131", "", "US", "", 15.75},
      {'S', 2, true, 1, 0.5, "60602", "Chicago", "US", "", 14.40},
      {'I', 2, false, 1, 2.5, "SW1A 1AA", "London", "GB", "", 48.20},
      {'I', 2, false, 2, 6.0, "75001", "Paris", "FR", "", 77.45},
      {'I', 2, false, 1, 3.0, "100-0005", "Tokyo", "JP", "", 63.80},
      {'I', 2, false, 1, 4.0, "100000", "Beijing", "CN", "", 69.10},
      {'I', 2, false, 3, 12.0, "2000", "Sydney", "AU", "", 142.30},
      {'I', 2, false, 1, 1.8, "10117", "Berlin", "DE", "", 44.65},
      {'I', 2, false, 2, 7.5, "06000", "", "MX", "", 58.90},
      // A country the reference table does not know: the rating stage leaves it at zero.
      {'I', 2, false, 1, 2.0, "111 52", "Stockholm", "SE", "", 52.30},
  };
  return shipments;
}

}  // namespace corvanta::sample
