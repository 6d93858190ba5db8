#pragma once
#include <string>
#include <vector>

#include "tools/TableWriter.h"

namespace corvanta::sample {

// One received shipment of the sample bid; its code and description come from the
// catalogue's service of its market, level and kind.
struct Shipment {
  char market;
  int level;
  bool letter;
  int pieces;
  double weight;        // lb
  std::string postal;   // destination
  std::string city;     // empty: the rating stage looks it up
  std::string country;
  std::string from;     // own origin; empty: the bid's origin
  double crate;         // the customer's current rate
};

// A service the sample bid selects, with its two volumes.
struct Selection {
  std::string stem;
  int volume1;
  int volume2;
};

const std::vector<Shipment>& SampleShipments();
const std::vector<Selection>& SampleSelections();

// The sample portfolio bid's tables, named bid + "Head" and bid + "Tail".
Table HeadTable(const std::string& bid);
Table TailTable(const std::string& bid);

}  // namespace corvanta::sample
