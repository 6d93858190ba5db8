#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace corvanta::ot {

// The market kind of field 54.
enum class Market { Domestic, Transborder, Worldwide };

// What the costs of one shipment line depend on.
struct Shipment {
  double pieces = 0;          // field 42
  double weightPerPiece = 0;  // field 46
  Market market = Market::Domestic;
  bool letter = false;        // field 56: "LTR" (else "PKG")
  std::int32_t misc1 = 0;     // field 75: the shipment's record number in the bid
};

inline constexpr int kInputFields = 84;
inline constexpr const char* kInputHeader = "FORMAT 11";

// Reads a "FORMAT 11" input file: the header line, then one line of 84 fields per shipment.
// The fields used must be well-formed (numbers in 42 and 46, where an empty field is 0;
// DOM/TB/WW in 54, LTR/PKG in 56, a record number of 1 or more in 75). "" and `shipments`
// filled, or the reason.
std::string ReadInputFile(const std::string& path, std::vector<Shipment>& shipments);

}  // namespace corvanta::ot
