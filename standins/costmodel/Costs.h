#pragma once
#include <array>

#include "InputFile.h"

namespace corvanta::ot {

// The cost fields of a cost row, in table order.
inline constexpr std::array<const char*, 26> kCostFields = {
    "pu",  "ls",  "cso", "cst", "csd", "gfo", "gft", "gfd", "aro", "art", "ard", "afo", "aft",
    "afd", "brd", "bro", "pd",  "dl",  "noo", "nod", "nox", "dis", "adv", "igs", "cgs", "iis"};

using CostRow = std::array<double, kCostFields.size()>;

// The costs of one shipment under the model at position 0, 1 or 2 of the command file
// (historical, marginal, future). Cost field i (1 to 26) is
//   model factor x market factor x kind factor x pieces x (i / 100 + weight per piece / 1000)
// with model factors 1.0, 0.8, 1.2; market factors DOM 1.0, TB 1.5, WW 2.0; kind factors
// LTR 0.5, PKG 1.0.
CostRow Costs(const Shipment& shipment, int modelPosition);

}  // namespace corvanta::ot
