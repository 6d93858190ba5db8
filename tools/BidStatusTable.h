#pragma once
#include "tools/TableWriter.h"

namespace corvanta::sample {

// The bid-status table "BidStatus.dbf": no rows, the tag "Bid" on "local_bid", a field for
// the registration stamp, one for each stage's stamp, and the export's bid link.
Table BidStatusTable();

}  // namespace corvanta::sample
