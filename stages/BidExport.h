#pragma once
#include <deque>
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

  // True when the header was written, the shipments did not fail three times in a row, every
  // table was read whole and the transaction is still the one the export began; link is then
  // the bid's link.
  bool Run(std::string& link);
  // Whether a statement of the export ended its transaction (Run is then false).
  TTransactionLoss Loss() const;

 private:
  bool FindLink(Data4 head, bool& update);
  bool WriteHeader(Data4 head, bool update, const std::string& headPath);
  bool WriteVolumes(Data4 head);
  bool WriteCubes(Data4 head);
  bool WriteShipments();
  // Hands a shipment's insert to the writer ahead of its result, taking the results that
  // are in; false when one of them ends the shipments.
  bool PostShipment(const std::string& text, int row);
  // Goes through the pending rows in order: shows each progress line whose earlier inserts
  // have been taken, and takes the results of the next count inserts (waiting for them),
  // each as its insert run at once would have been. False at the failure that ends the
  // shipments, with the inserts behind it dropped.
  bool TakeShipments(std::size_t count);
  bool WriteZoneTotals();
  bool WriteResults();
  // True when a statement ended the transaction: everything after it would land in a new one.
  // The first time, the reason goes to the day log and its line to the status memo.
  bool TransactionEnded();
  // For a statement whose failure the export passes over: false only when its failure (ran
  // false) ended the transaction.
  bool PassOver(bool ran);
  // False when the session met a damaged file since the last look, or a scan of the table at
  // path ended in rc other than kDbEof; the path then goes to the day log ("ERROR Reading: ").
  bool ReadWhole(const std::string& path, int rc = kDbEof);
  // For a table that did not open: true when there is no such file, so the export goes on
  // without it; a file that is there but cannot be opened is damaged, and its path goes to
  // the day log ("ERROR Reading: ").
  bool Absent(const std::string& path);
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
  bool lossReported_ = false;
  // A Tail row's progress line or posted insert, in the order the rows were read.
  struct TPendingRow {
    int row;
    bool insert;
  };
  std::deque<TPendingRow> pending_;
  int failures_ = 0;            // failed inserts in a row
  std::string takenText_;      // the text of the insert whose result was taken last
};

}  // namespace corvanta
