#pragma once
#include <string>

#include "tools/TableWriter.h"

namespace corvanta::test {

// A bid as the stages before the export leave it, made by hand from the sample bid: its
// rated Head and Tail (zones and charges filled, two generated rows, one without a zone),
// its three result tables and its zone totals. Tests change the tables before writing them.
struct ProcessedBid {
  explicit ProcessedBid(const std::string& bid);

  // Tail rows: the sample's shipments repeated until there are this many received rows,
  // then the two generated ones.
  void SetShipments(int received);
  // Writes Head and Tail into the rated folder, the results and "Ship.dbf" into the results
  // folder (both ending in '/'); fails the test when a table cannot be written.
  void Write(const std::string& ratedFolder, const std::string& resultsFolder) const;

  std::string bid;
  sample::Table head, tail, resH, resM, resF, ship;
};

// The value of a field of a table's row by the field's name; fails the test when absent.
std::string& Value(sample::Table& table, std::size_t row, const std::string& field);

}  // namespace corvanta::test
