#include "tools/BidStatusTable.h"

namespace corvanta::sample {

Table BidStatusTable() {
  TableDef def{"BidStatus", {{"local_bid", 'C', 40}}, {{"Bid", "local_bid"}}};
  // Time stamps "YYYY-MM-DD HH:NN:SS", stored as text by replace().
  for (const char* stamp : {"Receive", "expand", "rate", "move", "ot", "post", "group", "sql"})
    def.fields.push_back({stamp, 'C', 19});
  def.fields.push_back({"bid_link", 'C', 13});  // "BID" and ten digits
  return {def, {}};
}

}  // namespace corvanta::sample
