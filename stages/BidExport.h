#pragma once
#include <string>

#include "odbc/ODBCStatement.h"
#include "odbc/sql.h"
#include "stages/RecordConversion.h"
#include "support/CodeBase.h"

namespace corvanta {

class TRaterCore;

// The statements of one bid's export inside its transaction, in their fixed order: header,
// adjusted costs, volumes, cubes, shipments, zone totals, results, service zones, status
// row. Reports through the core's status writer and log; decides nothing about the commit.
class TBidExport {
 public:
  // pump handles messages between the columns of a record.
  TBidExport(TRaterCore& core, const std::string& bid, TODBCStatement& lookup, TODBCStatement& writer,
             TMessagePump pump);

  // True when the header was written and the shipments did not fail three times in a row;
  // link is then the bid's link.
  bool Run(std::string& link);

 private:
  bool FindLink(Data4 head, bool& update);
  bool WriteHeader(Data4 head, bool update);
  void WriteVolumes(Data4 head);
  void WriteCubes(Data4 head);
  bool WriteShipments();
  void WriteZoneTotals();
  void WriteResults();
  // " where bid_link='...'"
  std::string WhereLink() const;
  // The table at path (".dbf" added when it has no extension), with its "Opened: " or
  // "ERROR Opening: " log line; 0 when missing.
  Data4 OpenLogged(const std::string& path);

  TRaterCore& core_;
  const std::string bid_;
  TODBCStatement& lookup_;
  TODBCStatement& writer_;
  TMessagePump pump_;
  std::string link_;
  TColumnList columns_;
  TSql builder_{dkOracle};
};

}  // namespace corvanta
