#pragma once
#include <string>
#include <vector>

#include "tools/TableWriter.h"

namespace corvanta::sample {

// A run of zones of the shipment-totals template, each with a row of either type.
struct ZoneBand {
  int first;
  int last;
  std::string types[2];  // in row order: the zone's first row in key order comes first
  std::string meaning;
};

// The zone numbering the template covers; the rating stand-in's EasyZone maps onto it.
const std::vector<ZoneBand>& ZoneBands();

// The templates of the data folder, written without tags: Results (no rows; its structure
// is copied for each result table) and ShipmentData (a row per zone and type, totals 0).
Table ResultsTable();
Table ShipmentDataTable();

}  // namespace corvanta::sample
