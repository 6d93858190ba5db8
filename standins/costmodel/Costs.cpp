/*
 * Scales every field of a cost row by one factor drawn from the model, market, kind and pieces.
 */
#include "Costs.h"

namespace corvanta::ot {

CostRow Costs(const Shipment& s, int modelPosition) {
  static constexpr double kModel[] = {1.0, 0.8, 1.2};
  const double market = s.market == Market::Domestic ? 1.0 : s.market == Market::Transborder ? 1.5 : 2.0;
  const double factor = kModel[modelPosition] * market * (s.letter ? 0.5 : 1.0) * s.pieces;
  CostRow row{};
  // With a factor of 2 and 10 per piece, the first field is 2 x (0.01 + 0.01) = 0.04.
  for (std::size_t i = 0; i < row.size(); ++i)
    row[i] = factor * (static_cast<double>(i + 1) / 100.0 + s.weightPerPiece / 1000.0);
  return row;
}

}  // namespace corvanta::ot
