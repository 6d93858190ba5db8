/*
 * Copies one rated bid from its local tables to the database, with one link tying its rows
 * together. Run finds or draws the link, writes the header, then deletes and refills the dependent
 * tables. Statements that change data go through writer_, lookups through lookup_; shipment
 * inserts are queued on writer_ and their results taken later, in order. Most failed row
 * statements are logged and passed over, but a lost transaction, a table that cannot be read or
 * repeated shipment failures end the export with false.
 */
#include "stages/BidExport.h"

#include <optional>
#include <utility>

#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "support/Format.h"
#include "support/OpenedTable.h"
#include "support/Util.h"

namespace corvanta {

namespace {

namespace bt = bidtables;
namespace db = bidtables::db;

constexpr std::size_t kSaleStratLimit = 1024;
constexpr int kProgressEvery = 14;
constexpr int kFailuresInARow = 3;
constexpr const char* kReadError = "ERROR Reading: ";
constexpr const char* kRolledBack = "Transaction rolled back by the database";
constexpr const char* kLinkLost = "Connection to the database lost";

}  // namespace

TBidExport::TBidExport(TRaterCore& core, const std::string& bid, TODBCStatement& lookup, TODBCStatement& writer,
                       TMessagePump pump)
    : core_(core), bid_(bid), lookup_(lookup), writer_(writer), pump_(std::move(pump)) {}

std::string TBidExport::WhereLink() const { return std::string(" where ") + db::bid_link + "=" + QuotedLiteral(link_); }

// A table that does not open comes back null; the caller then asks Absent whether that matters.
Data4 TBidExport::OpenLogged(const std::string& path) {
  const Data4 table = TRaterCore::OpenTable(core_.DbfSession, path, "");
  core_.Log->Flush((table ? "Opened: " : "ERROR Opening: ") + path);
  return table;
}

// The writer is asked first, so its loss is the one reported when both statements have one.
TTransactionLoss TBidExport::Loss() const {
  if (writer_.TransactionLoss() != TTransactionLoss::kNone) return writer_.TransactionLoss();
  return lookup_.TransactionLoss();
}

// Answers true on every call after a loss, but logs and shows it only once, so callers may ask as
// often as they like.
bool TBidExport::TransactionEnded() {
  const TTransactionLoss loss = Loss();
  if (loss == TTransactionLoss::kNone) return false;
  if (!lossReported_) {
    lossReported_ = true;
    const TODBCStatement& s = writer_.TransactionLoss() != TTransactionLoss::kNone ? writer_ : lookup_;
    core_.Log->Flush(s.TransactionLossText());
    core_.WriteStatus("", loss == TTransactionLoss::kLinkLost ? kLinkLost : kRolledBack, false);
  }
  return true;
}

// Called after a failed open. True means there is no such file, which most steps accept as nothing
// to export; a file that exists but did not open is a read error and gives false.
bool TBidExport::Absent(const std::string& path) {
  if (!FileSys::Exists(TRaterCore::TableFile(path))) return true;
  core_.Log->Flush(kReadError + path);
  return false;
}

// A failed statement is passed over while the transaction stands; only a loss gives false, and
// callers then stop.
bool TBidExport::PassOver(bool ran) { return ran || !TransactionEnded(); }

bool TBidExport::ReadWhole(const std::string& path, int rc) {
  // The code is cleared by the look, so each table answers for itself.
  const bool damaged = code4errorCode(core_.DbfSession, 0) != 0 || rc != kDbEof;
  // A loop that stopped on anything but end of file did not see all rows, so it counts as damage
  // even when the error code is clear.
  if (damaged) core_.Log->Flush(kReadError + path);
  return !damaged;
}

bool TBidExport::Run(std::string& link) {
  // Clears an error left by earlier work, which ReadWhole would otherwise blame on the Head.
  code4errorCode(core_.DbfSession, 0);
  const std::string headPath = bt::BidFile(core_.RatedFolder, bid_, bt::kHead);
  TOpenedTable head(OpenLogged(headPath));
  if (!head) {
    // Called for its log line alone: without a Head the bid fails either way.
    Absent(headPath);
    return false;
  }
  // Read now because the Head is closed before AddServiceZones needs it.
  const bool multOnly = tfetch(head.get(), bt::head::mult_only);
  bool update = false;
  if (!FindLink(head.get(), update) || !WriteHeader(head.get(), update, headPath)) return false;
  // The caller's link is set only once the header is written; an earlier failure leaves it as it
  // was.
  link = link_;

  if (!PassOver(core_.ExecSqlLogged(writer_, std::string("Delete from ") + db::BidAdjCost + " where substr(" +
                                                  db::cost_link + ", 1, " + std::to_string(link_.size()) +
                                                  ")=" + QuotedLiteral(link_))) ||
      !WriteVolumes(head.get()) || !WriteCubes(head.get()) || !WriteShipments())
    return false;
  head.Close();

  if (!WriteZoneTotals() || !WriteResults()) return false;
  core_.AddServiceZones(link_, multOnly, lookup_, writer_);
  // The status row goes in after the other tables. If this insert fails, only a lost transaction
  // turns the result to false.
  core_.ExecSqlLogged(writer_, std::string("Insert into ") + db::BidStatus + " (" + db::bid_link + ", " + db::created +
                                   ") Values (" + QuotedLiteral(link_) + ", sysdate)");
  return !TransactionEnded();
}

// A local bid already in the header table keeps its link and is updated; otherwise a new link is
// drawn and the header inserted.
bool TBidExport::FindLink(Data4 head, bool& update) {
  std::string localBid;
  fetch(head, bt::head::local_bid, localBid);
  update = lookup_.DoSQL(std::string("Select ") + db::bid_link + " from " + db::BidHeader + " where " + db::local_bid +
                         "=" + QuotedLiteral(localBid));
  if (update)
    link_ = lookup_.FieldAsString(db::bid_link);
  else
    core_.NextBidLink(lookup_, link_);
  // Checked before the link is judged, so a lost connection is not reported as a missing link.
  if (TransactionEnded()) return false;
  // Every row of the bid carries its link: without one nothing is written.
  if (link_.empty()) core_.WriteStatus("", "ERROR... No bid link from bid_sequence, nothing written", false);
  return !link_.empty();
}

bool TBidExport::WriteHeader(Data4 head, bool update, const std::string& headPath) {
  columns_.clear();
  std::string text = DBFtoSQL(head, db::BidHeader, link_, columns_, builder_, lookup_, update, pump_);
  core_.Log->Flush(std::string("DBFtoSQL(") + db::BidHeader + ")");
  // A memo that could not be read would go as NULL.
  if (!ReadWhole(headPath)) return false;
  // The text is already built with the full value, so a longer one is cut in the builder and the
  // statement built again: 1500 characters go as the first 1024.
  const std::string saleStrat = builder_.GetValue(db::sale_strat);
  if (saleStrat.size() > kSaleStratLimit) {
    builder_.SetField(db::sale_strat, saleStrat.substr(0, kSaleStratLimit), true);
    text = update ? builder_.BuildUpdate(std::string("Update ") + db::BidHeader, "")
                  : builder_.BuildInsert(std::string("Insert into ") + db::BidHeader, "Values", "");
  }
  // Added after the possible rebuild, which replaces the text; it limits the update to this bid.
  if (update) text += WhereLink();
  // Unlike a row insert, a failed header ends the export even when the transaction stands. The
  // message is left out after a loss, which TransactionEnded has already shown.
  if (!core_.ExecSqlLogged(writer_, text)) {
    if (!TransactionEnded()) core_.WriteStatus("", "Error inserting BidHeader record!  SQL aborted...", false);
    return false;
  }
  core_.Log->Flush("Header OK");
  return true;
}

// Each services row names a field stem, and BuildVolumeInsert makes the insert from it and the
// Head's current record. Rows with no stem, or for which no text is built, add nothing.
bool TBidExport::WriteVolumes(Data4 head) {
  if (!PassOver(writer_.DoSQL(std::string("Delete from ") + db::BidVolumes + WhereLink()))) return false;
  const std::string path = core_.DataFolder + bt::services::kTable;
  TOpenedTable services(mOpen(core_.DbfSession, path, ""));
  core_.Log->Flush((services ? "Opened: " : "ERROR Opening: ") + path);
  if (!services) return Absent(path);
  std::string stem, description;
  int rc = d4top(services.get());
  for (; rc == kDbOk; rc = d4skip(services.get(), 1)) {
    fetch(services.get(), bt::services::dbf_field, stem);
    if (!stem.empty()) {
      fetch(services.get(), bt::services::service_d, description);
      const std::string text = BuildVolumeInsert(stem, description, head, link_);
      if (!text.empty() && !PassOver(core_.ExecSqlLogged(writer_, text))) return false;
    }
    core_.HandleMessages();
  }
  return ReadWhole(path, rc) && !TransactionEnded();
}

bool TBidExport::WriteCubes(Data4 head) {
  if (!PassOver(writer_.DoSQL(std::string("Delete from ") + db::BidCubes + WhereLink()))) return false;
  // Profiles count from 1; one that gives an empty text is skipped.
  for (int n = 1; n <= bt::head::kProfiles; ++n) {
    const std::string text = BuildCubeInsert(n, head, link_);
    if (!text.empty() && !PassOver(core_.ExecSqlLogged(writer_, text))) return false;
  }
  return true;
}

bool TBidExport::WriteShipments() {
  const std::string path = bt::BidFile(core_.RatedFolder, bid_, bt::kTail);
  TOpenedTable tail(OpenLogged(path));
  // A bid without shipments is still exported.
  if (!tail) return Absent(path);
  core_.Memo().ReplaceLast(Format("Convert to SQL - %s %s", bid_, "Delete"));
  core_.HandleMessages();
  // A failed delete is reported, but the inserts still follow while the transaction stands.
  if (!writer_.DoSQL(std::string("Delete from ") + db::BidShipments + WhereLink())) {
    if (TransactionEnded()) return false;
    core_.WriteStatus("", "Error Deleting from BidShipments", false);
  }
  columns_.clear();
  // In a Tail without this column no row counts as generated, so none is skipped for zone 0.
  const bool hasAutoGen = d4fieldNumber(tail.get(), bt::tail::auto_gen) > 0;
  failures_ = 0;
  std::optional<TRecordFields> fields;
  int row = 0;
  int rc = d4top(tail.get());
  for (; rc == kDbOk; rc = d4skip(tail.get(), 1)) {
    ++row;
    // With 14 this holds at rows 1, 15, 29 and so on.
    if (row % kProgressEvery == 1) {
      // Shown once the inserts before the row have run, as if each ran at once.
      pending_.push_back({row, false});
      // A count of 0 takes no insert result; it only shows progress entries already at the front.
      if (!TakeShipments(0)) return false;
    }
    // Generated rows the rating stage could not place stay local.
    const bool autoGen = hasAutoGen && tfetch(tail.get(), bt::tail::auto_gen);
    if (autoGen && ifetch(tail.get(), bt::tail::zone) == 0) continue;
    // The columns are read at the first row converted, and looked up in the Tail once.
    if (!fields) {
      if (columns_.empty()) GetTableColumns(db::BidShipments, columns_, lookup_);
      fields.emplace(tail.get(), columns_);
    }
    if (!PostShipment(DBFtoSQL(*fields, db::BidShipments, link_, builder_, pump_), row)) return false;
  }
  // Every insert's result is looked at before anything else reaches the database.
  if (!TakeShipments(writer_.PostedCount())) return false;
  return ReadWhole(path, rc);
}

bool TBidExport::PostShipment(const std::string& text, int row) {
  // With the worker's queue full, sleep until half of it has run: one wake-up for many rows.
  if (writer_.PostedCount() >= TODBCStatement::kPostDepth) writer_.WaitPosted(TODBCStatement::kPostDepth / 2);
  // Takes just the results that are ready, so failures show up early without waiting for the rest.
  if (!TakeShipments(writer_.PostedReady())) return false;
  // (A queue still full gives up its oldest result first.)
  while (!writer_.Post(text))
    if (!TakeShipments(1)) return false;
  pending_.push_back({row, true});
  return true;
}

// Takes up to count insert results, oldest first, and shows the progress entries between them.
// pending_ holds one entry for each posted insert, in posting order, so a result can be matched to
// its row. With progress 1, insert 1, insert 2 pending and a count of 1, it shows row 1, takes its
// result and stops before insert 2.
bool TBidExport::TakeShipments(std::size_t count) {
  while (!pending_.empty()) {
    const TPendingRow next = pending_.front();
    if (!next.insert) {
      pending_.pop_front();
      core_.Memo().ShowProgress(Format("Convert to SQL - %s %d", bid_, next.row));
      core_.HandleMessages();
      continue;
    }
    if (count == 0) break;
    --count;
    pending_.pop_front();
    if (writer_.TakePosted(takenText_)) {
      // Only failures in a row count: rows 5 and 6 failing and row 7 going in starts the count
      // again.
      failures_ = 0;
      continue;
    }
    core_.LogFailedSql(writer_, takenText_);
    if (!TransactionEnded()) {
      // With a limit of 3, the first two failures are reported and passed over; the third gives up
      // the bid.
      if (++failures_ < kFailuresInARow) {
        core_.WriteStatus("", Format("Error Adding to BidShipments %d", next.row), false);
        continue;
      }
      core_.WriteStatus("", "Too many Errors Adding to BidShipments, aborting bid", false);
    }
    // The inserts behind it never reach the database.
    writer_.DropPosted();
    // Cleared together with the posted inserts, or the entries left would be matched to results
    // that never come.
    pending_.clear();
    return false;
  }
  return true;
}

bool TBidExport::WriteZoneTotals() {
  const std::string path = bt::BidFile(core_.ResultsFolder, bid_, bt::kShipDbf);
  TOpenedTable totals(OpenLogged(path));
  // Without the table the link's earlier zone rows stay.
  if (!totals) return Absent(path);
  if (!PassOver(writer_.DoSQL(std::string("Delete from ") + db::BidShipZones + WhereLink()))) return false;
  // columns_ is shared by the steps, so the former table's columns must go before this one's are
  // used.
  columns_.clear();
  int rc = d4top(totals.get());
  for (; rc == kDbOk; rc = d4skip(totals.get(), 1)) {
    const std::string text = BuildShipZoneInsert(totals.get(), link_, columns_, lookup_, pump_);
    if (!text.empty() && !PassOver(core_.ExecSqlLogged(writer_, text))) return false;
    core_.HandleMessages();
  }
  return ReadWhole(path, rc) && !TransactionEnded();
}

bool TBidExport::WriteResults() {
  // The delete covers all three models and comes before any file is opened, so earlier results go
  // even where a model's file is now absent.
  if (!PassOver(writer_.DoSQL(std::string("Delete from ") + db::BidResults + WhereLink()))) return false;
  columns_.clear();
  const std::pair<const char*, const char*> models[] = {{bt::kResH, "H"}, {bt::kResM, "M"}, {bt::kResF, "F"}};
  for (const auto& [suffix, model] : models) {
    const std::string path = bt::BidFile(core_.ResultsFolder, bid_, suffix);
    TOpenedTable results(OpenLogged(path));
    if (!results) {
      // An absent model file skips that model only; the others are still written.
      if (Absent(path)) continue;
      return false;
    }
    int rc = d4top(results.get());
    for (; rc == kDbOk; rc = d4skip(results.get(), 1)) {
      const std::string text = BuildResultInsert(results.get(), model, link_, columns_, lookup_, pump_);
      if (!text.empty() && !PassOver(core_.ExecSqlLogged(writer_, text))) return false;
      core_.HandleMessages();
    }
    if (!ReadWhole(path, rc) || TransactionEnded()) return false;
  }
  return true;
}

}  // namespace corvanta
