#pragma once
#include <string>
#include <vector>

#include "CommandFile.h"
#include "InputFile.h"

namespace corvanta::ot {

// Writes the run's cost table (model_id, misc1 and the 26 cost fields: one row per shipment
// and distinct model id, in shipment order, each shipment's models in command-file order) and
// its IMP table (model_id, misc1 and the row's
// total cost `total`) into the output folder. Each is written under a temporary name and
// renamed when complete, the cost table last, so no half-written table ever carries a final
// name. "" when both were written, else the reason (and neither final name was touched
// unless the IMP table was already in place).
std::string WriteCostTables(const CostRun& run, const std::vector<Shipment>& shipments);

}  // namespace corvanta::ot
