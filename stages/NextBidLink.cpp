#include <set>

#include "odbc/ODBCStatement.h"
#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "support/Format.h"

namespace corvanta {

void TRaterCore::NextBidLink(TODBCStatement& lookup, std::string& link) {
  link.clear();
  // A sequence that gives a candidate again (a value it cannot give reads as 0) would
  // otherwise be asked for ever.
  std::set<std::string> tried;
  namespace db = bidtables::db;
  while (lookup.DoSQL(std::string("select ") + db::kSequence + "." + db::kNextValue + " from dual")) {
    const std::string candidate = db::kLinkPrefix + Format(db::kLinkDigits, lookup.FieldAsInteger(db::kNextValue));
    if (!tried.insert(candidate).second) return;
    if (!lookup.DoSQL(Format("Select bid_link from bidheader where bid_link='%s'", candidate))) {
      link = candidate;
      return;
    }
  }
}

}  // namespace corvanta
