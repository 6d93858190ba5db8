// The zones of each marginal-cost service of the bid, added to its shipment zones.
#include "odbc/ODBCStatement.h"
#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "stages/RecordConversion.h"
#include "stages/ZoneRanges.h"
#include "support/AsciiCase.h"

namespace corvanta {

namespace {

namespace db = bidtables::db;

// Adds a (link, zone, type) row for every zone that has none of that type yet.
void AddZoneRows(const std::string& link, const std::vector<std::string>& zones, const std::string& type,
                 TODBCStatement& writer) {
  for (const std::string& zone : zones) {
    // A failed look-up counts as no row: the insert is tried.
    if (!writer.DoSQL(std::string("Select ") + db::zone + " from " + db::BidShipZones + " where " + db::bid_link + "=" +
                      QuotedLiteral(link) + " and " + db::zone + "=" + zone + " and " + db::type + "=" +
                      QuotedLiteral(type)))
      writer.DoSQL(std::string("Insert into ") + db::BidShipZones + " (" + db::bid_link + ", " + db::zone + ", " +
                   db::type + ") Values (" + QuotedLiteral(link) + ", " + zone + ", " + QuotedLiteral(type) + ")");
  }
}

}  // namespace

void TRaterCore::AddServiceZones(const std::string& link, bool multOnly, TODBCStatement& lookup,
                                 TODBCStatement& writer) {
  std::vector<std::string> zones;
  if (!lookup.DoSQL(std::string("Select * from ") + db::BidResults + " where " + db::bid_link + "=" +
                    QuotedLiteral(link) + " and " + db::HMF + "='M'"))
    return;
  do {
    const std::string service = AsciiLower(lookup.FieldAsString(db::service));
    if (!writer.DoSQL(std::string("Select * from ") + db::BidServices + " where lower(" + db::service +
                      ")=" + QuotedLiteral(service)))
      continue;
    const std::string type = writer.FieldAsString(db::type);
    ExpandZoneRanges(writer.FieldAsString(db::zone), zones);
    AddZoneRows(link, zones, type, writer);
    // A multi-piece service of a bid not limited to multi-piece gets its zones as single too.
    if (!multOnly && AsciiLower(type) == "multi") AddZoneRows(link, zones, "Single", writer);
  } while (lookup.dbSkip(fdNext, 1));
}

}  // namespace corvanta
