#include "tools/BidStatusTable.h"

#include "rater/BidStatusTable.h"

namespace corvanta::sample {

Table BidStatusTable() {
  TableDef def{bidstatus::kTable, {{bidstatus::kBid, 'C', 40}}, {{bidstatus::kTag, bidstatus::kKeyExpression}}};
  // Time stamps "YYYY-MM-DD HH:NN:SS", stored as text by replace().
  for (const char* stamp : bidstatus::kStamps) def.fields.push_back({stamp, 'C', 19});
  def.fields.push_back({bidstatus::kBidLink, 'C', 13});  // "BID" and ten digits
  return {def, {}};
}

}  // namespace corvanta::sample
