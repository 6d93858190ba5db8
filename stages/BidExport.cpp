#include "stages/BidExport.h"

#include <utility>

#include "rater/RaterCore.h"
#include "support/Format.h"
#include "support/OpenedTable.h"
#include "support/Util.h"

namespace corvanta {

namespace {

constexpr std::size_t kSaleStratLimit = 1024;
constexpr int kProgressEvery = 14;
constexpr int kFailuresInARow = 3;
constexpr int kCubes = 15;

std::string Quoted(const std::string& value) { return "'" + TSql(dkOracle).EscapeValue(value) + "'"; }

}  // namespace

TBidExport::TBidExport(TRaterCore& core, const std::string& bid, TODBCStatement& lookup, TODBCStatement& writer)
    : core_(core), bid_(bid), lookup_(lookup), writer_(writer), pump_([&core] { core.HandleMessages(); }) {}

std::string TBidExport::WhereLink() const { return " where bid_link=" + Quoted(link_); }

bool TBidExport::Run(std::string& link) {
  const std::string headPath = core_.RatedFolder + bid_ + "Head";
  TOpenedTable head(TRaterCore::OpenTable(core_.DbfSession, headPath, ""));
  if (!head) {
    core_.Log->Flush("ERROR Opening: " + headPath);
    return false;
  }
  core_.Log->Flush("Opened: " + headPath);
  const bool multOnly = tfetch(head.get(), "mult_only");
  bool update = false;
  if (!FindLink(head.get(), update) || !WriteHeader(head.get(), update)) return false;
  link = link_;

  core_.ExecSqlLogged(writer_, "Delete from BidAdjCost where substr(cost_link, 1, 13)=" + Quoted(link_));
  WriteVolumes(head.get());
  WriteCubes(head.get());
  if (!WriteShipments()) return false;
  head.Close();

  WriteZoneTotals();
  WriteResults();
  core_.AddServiceZones(link_, multOnly, lookup_, writer_);
  core_.ExecSqlLogged(writer_, "Insert into BidStatus (bid_link, created) Values (" + Quoted(link_) + ", sysdate)");
  return true;
}

bool TBidExport::FindLink(Data4 head, bool& update) {
  std::string localBid;
  fetch(head, "local_bid", localBid);
  update = lookup_.DoSQL("Select bid_link from BidHeader where local_bid=" + Quoted(localBid));
  if (update)
    link_ = lookup_.FieldAsString("bid_link");
  else
    core_.NextBidLink(lookup_, link_);
  // Every row of the bid carries its link: without one nothing is written.
  if (link_.empty()) core_.WriteStatus("", "ERROR... No bid link from bid_sequence, nothing written", false);
  return !link_.empty();
}

bool TBidExport::WriteHeader(Data4 head, bool update) {
  columns_.clear();
  std::string text = DBFtoSQL(head, "BidHeader", link_, columns_, builder_, lookup_, update, pump_);
  core_.Log->Flush("DBFtoSQL(BidHeader)");
  const std::string saleStrat = builder_.GetValue("sale_strat");
  if (saleStrat.size() > kSaleStratLimit) {
    builder_.SetField("sale_strat", saleStrat.substr(0, kSaleStratLimit), true);
    text = update ? builder_.BuildUpdate("Update BidHeader", "") : builder_.BuildInsert("Insert into BidHeader", "Values", "");
  }
  if (update) text += WhereLink();
  if (!core_.ExecSqlLogged(writer_, text)) {
    core_.WriteStatus("", "Error inserting BidHeader record!  SQL aborted...", false);
    return false;
  }
  core_.Log->Flush("Header OK");
  return true;
}

void TBidExport::WriteVolumes(Data4 head) {
  writer_.DoSQL("Delete from BidVolumes" + WhereLink());
  const std::string path = core_.DataFolder + "Services";
  TOpenedTable services(mOpen(core_.DbfSession, path, ""));
  if (!services) {
    core_.Log->Flush("ERROR Opening: " + path);
    return;
  }
  core_.Log->Flush("Opened: " + path);
  std::string stem, description;
  for (int rc = d4top(services.get()); rc == kDbOk; rc = d4skip(services.get(), 1)) {
    fetch(services.get(), "dbf_field", stem);
    if (!stem.empty()) {
      fetch(services.get(), "service_d", description);
      const std::string text = BuildVolumeInsert(stem, description, head, link_);
      if (!text.empty()) core_.ExecSqlLogged(writer_, text);
    }
    core_.HandleMessages();
  }
}

void TBidExport::WriteCubes(Data4 head) {
  writer_.DoSQL("Delete from BidCubes" + WhereLink());
  for (int n = 1; n <= kCubes; ++n) {
    const std::string text = BuildCubeInsert(n, head, link_);
    if (!text.empty()) core_.ExecSqlLogged(writer_, text);
  }
}

bool TBidExport::WriteShipments() {
  const std::string path = core_.RatedFolder + bid_ + "Tail";
  TOpenedTable tail(TRaterCore::OpenTable(core_.DbfSession, path, ""));
  if (!tail) {
    // A bid without shipments is still exported.
    core_.Log->Flush("ERROR Opening: " + path);
    return true;
  }
  core_.Log->Flush("Opened: " + path);
  core_.Memo().ReplaceLast(Format("Convert to SQL - %s %s", bid_, "Delete"));
  core_.HandleMessages();
  if (!writer_.DoSQL("Delete from BidShipments" + WhereLink()))
    core_.WriteStatus("", "Error Deleting from BidShipments", false);
  columns_.clear();
  const bool hasAutoGen = d4fieldNumber(tail.get(), "auto_gen") > 0;
  int row = 0, failures = 0;
  for (int rc = d4top(tail.get()); rc == kDbOk; rc = d4skip(tail.get(), 1)) {
    ++row;
    if (row % kProgressEvery == 1) {
      core_.Memo().ReplaceLast(Format("Convert to SQL - %s %d", bid_, row));
      core_.HandleMessages();
    }
    // Generated rows the rating stage could not place stay local.
    const bool autoGen = hasAutoGen && tfetch(tail.get(), "auto_gen");
    if (autoGen && ifetch(tail.get(), "zone") == 0) continue;
    const std::string text = DBFtoSQL(tail.get(), "BidShipments", link_, columns_, builder_, lookup_, false, pump_);
    if (core_.ExecSqlLogged(writer_, text)) {
      failures = 0;
    } else if (++failures >= kFailuresInARow) {
      core_.WriteStatus("", "Too many Errors Adding to BidShipments, aborting bid", false);
      return false;
    } else {
      core_.WriteStatus("", Format("Error Adding to BidShipments %d", row), false);
    }
  }
  return true;
}

void TBidExport::WriteZoneTotals() {
  const std::string path = core_.ResultsFolder + bid_ + "Ship.dbf";
  TOpenedTable totals(TRaterCore::OpenTable(core_.DbfSession, path, ""));
  if (!totals) {
    // The link's earlier zone rows stay.
    core_.Log->Flush("ERROR Opening: " + path);
    return;
  }
  core_.Log->Flush("Opened: " + path);
  writer_.DoSQL("Delete from BidShipZones" + WhereLink());
  columns_.clear();
  for (int rc = d4top(totals.get()); rc == kDbOk; rc = d4skip(totals.get(), 1)) {
    const std::string text = BuildShipZoneInsert(totals.get(), link_, columns_, lookup_, pump_);
    if (!text.empty()) core_.ExecSqlLogged(writer_, text);
    core_.HandleMessages();
  }
}

void TBidExport::WriteResults() {
  writer_.DoSQL("Delete from BidResults" + WhereLink());
  columns_.clear();
  const std::pair<const char*, const char*> models[] = {{"ResH", "H"}, {"ResM", "M"}, {"ResF", "F"}};
  for (const auto& [suffix, model] : models) {
    const std::string path = core_.ResultsFolder + bid_ + suffix;
    TOpenedTable results(TRaterCore::OpenTable(core_.DbfSession, path, ""));
    if (!results) {
      core_.Log->Flush("ERROR Opening: " + path);
      continue;
    }
    core_.Log->Flush("Opened: " + path);
    for (int rc = d4top(results.get()); rc == kDbOk; rc = d4skip(results.get(), 1)) {
      const std::string text = BuildResultInsert(results.get(), model, link_, columns_, lookup_, pump_);
      if (!text.empty()) core_.ExecSqlLogged(writer_, text);
      core_.HandleMessages();
    }
  }
}

}  // namespace corvanta
