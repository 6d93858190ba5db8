// Stage 5: the cost-model program's cost table becomes the bid's three result tables.
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "rater/BidStatusTable.h"
#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "stages/BidLeftovers.h"
#include "stages/CostModelFiles.h"
#include "stages/FieldText.h"
#include "support/Format.h"
#include "support/OpenedTable.h"
#include "support/Util.h"

namespace corvanta {

using namespace bidtables;

namespace {

constexpr const char* kPosting = "Post-Processing...";
constexpr const char* kFailed = "NOT Post-Processed!";
constexpr const char* kOk = "Ok";
constexpr const char* kCreateError = "ERROR Creating: ";
// Catalogue services whose names end so have no row of their own in the result tables.
constexpr const char* kSingleService = "Single";
constexpr const char* kLetterProduct = "LTR";
constexpr const char* kPackageProduct = "PKG";

// One result field and the cost fields it sums, in the order they are added.
struct TSum {
  const char* result;
  std::initializer_list<const char*> costs;
};
const TSum kSums[] = {
    {results::pickup, {cost::pu}},
    {results::l_sort, {cost::ls}},
    {results::c_sort, {cost::cso, cost::cst, cost::csd}},
    {results::gr_feed, {cost::gfo, cost::gft, cost::gfd}},
    {results::ramp, {cost::aro, cost::art, cost::ard}},
    {results::airfd, {cost::afo, cost::aft, cost::afd}},
    {results::brkge, {cost::brd, cost::bro}},
    {results::pd, {cost::pd}},
    {results::dl, {cost::dl}},
    {results::nop, {cost::noo, cost::nod, cost::nox}},
    {results::gs, {cost::dis, cost::adv, cost::igs, cost::cgs, cost::iis}},
};

// A result table's fields that the sums go into, looked up once per table.
struct TResultFields {
  explicit TResultFields(Data4 result) : volume(result, results::volume), expense(result, results::expense) {
    for (std::size_t i = 0; i < std::size(kSums); ++i) sums[i] = TField(result, kSums[i].result);
  }
  std::array<TField, std::size(kSums)> sums;
  TField volume, expense;
};

// The cost table's fields of each sum, in kSums' order.
struct TCostFields {
  explicit TCostFields(Data4 cost) {
    for (std::size_t i = 0; i < std::size(kSums); ++i)
      for (const char* c : kSums[i].costs) sums[i].emplace_back(cost, c);
  }
  std::array<std::vector<TField>, std::size(kSums)> sums;
};

// Adds one cost row, and its shipment's pieces, to the current result row.
void AddCosts(const TResultFields& result, const TCostFields& cost, double pieces) {
  for (std::size_t i = 0; i < std::size(kSums); ++i) {
    double value = dfetch(result.sums[i]);
    for (const TField& c : cost.sums[i]) value = value + dfetch(c);
    dreplace(result.sums[i], value);
  }
  dreplace(result.volume, dfetch(result.volume) + pieces);
}

// Turns a result table's sums into costs per piece, with their total; false when the table
// could not be gone through to its end.
bool DivideByPieces(TRaterCore& core, Data4 result) {
  const TResultFields f(result);
  int rc = d4top(result);
  for (; rc == kDbOk; rc = d4skip(result, 1)) {
    const double pieces = dfetch(f.volume);
    if (pieces > 0) {
      double expense = 0;
      for (const TField& sum : f.sums) {
        dreplace(sum, dfetch(sum) / pieces);
        expense = expense + dfetch(sum);
      }
      dreplace(f.expense, expense);
    }
    core.HandleMessages();
  }
  return rc == kDbEof;
}

// The rows of one result table by the three values that name them. A row, once found or
// appended, stays the first with its values (they never change and rows are only added at
// the end), so it is looked up again by its number instead of by a scan.
class TResultRows {
 public:
  explicit TResultRows(Data4 table) : table_(table) {}

  // Makes the row of these values current, appending it when the table has none; false
  // when none could be appended.
  bool MakeCurrent(const std::string& code, bool letter, const std::string& market) {
    key_.assign(code);
    key_ += letter ? "\x01" : "\x02";
    key_ += market;
    if (const auto known = rows_.find(key_); known != rows_.end()) return d4go(table_, known->second) == kDbOk;
    if (!TRaterCore::FindResultRow(table_, code, letter, market)) {
      if (d4appendBlank(table_) != kDbOk) return false;
      replace(table_, results::svc_code, code);
      treplace(table_, results::letter, letter);
      replace(table_, results::market, market);
      // A value cut to its field's width names no row: the next such cost row appends again.
      if (FieldText(table_, results::svc_code) != code || FieldText(table_, results::market) != market) return true;
    }
    rows_.emplace(key_, d4recNo(table_));
    return true;
  }

 private:
  Data4 table_;
  std::unordered_map<std::string, std::int32_t> rows_;
  std::string key_;  // kept for its room: one key per cost row
};

}  // namespace

Data4 TRaterCore::CreateResultTable(const std::string& path) {
  // Without a fresh copy an earlier run's table would be summed into: no table then.
  if (CopyStru(DataFolder + results::kTable, path) != kDbOk) return 0;
  const Data4 table = mOpen(DbfSession, path, "");
  if (!table) return 0;
  // A table that lacks rows of its catalogue is not made: it would be exported as whole.
  auto unmade = [table] {
    d4close(table);
    return Data4{0};
  };
  TOpenedTable catalogue(mOpen(DbfSession, DataFolder + services::kTable, ""));
  if (!catalogue) return unmade();
  int rc = d4top(catalogue.get());
  for (; rc == kDbOk; rc = d4skip(catalogue.get(), 1)) {
    const Data4 s = catalogue.get();
    const std::string service = FieldText(s, services::service);
    if (FieldText(s, services::dbf_field).empty() || service.ends_with(kSingleService)) continue;
    if (d4appendBlank(table) != kDbOk) return unmade();
    const bool letter = tfetch(s, services::letter);
    replace(table, results::Service, service);
    replace(table, results::svc_code, FieldText(s, services::svc_code));
    treplace(table, results::letter, letter);
    replace(table, results::market, FieldText(s, services::market));
    replace(table, results::prod, letter ? kLetterProduct : kPackageProduct);
  }
  if (rc != kDbEof) return unmade();
  d4top(table);
  return table;
}

bool TRaterCore::FindResultRow(Data4 table, const std::string& code, bool letter, const std::string& market) {
  for (int rc = d4top(table); rc == kDbOk; rc = d4skip(table, 1))
    if (FieldText(table, results::svc_code) == code && tfetch(table, results::letter) == letter &&
        FieldText(table, results::market) == market)
      return true;
  return false;
}

void TRaterCore::PostProcessCosts(const std::string& bid) {
  bool done = false;
  const std::string resultPaths[] = {BidFile(ResultsFolder, bid, kResH), BidFile(ResultsFolder, bid, kResM),
                                     BidFile(ResultsFolder, bid, kResF)};
  {
    TOpenedTable costs(OpenTable(DbfSession, BidFile(CostOutFolder, bid, kCostOpened), ""));
    TOpenedTable head(costs ? OpenTable(DbfSession, BidFile(RatedFolder, bid, kHead), "") : 0);
    TOpenedTable tail(head ? OpenTable(DbfSession, BidFile(RatedFolder, bid, kTail), "") : 0);
    if (tail) {
      WriteStatus(bid, kPosting, false);
      TOpenedTable resH(CreateResultTable(resultPaths[0]));
      TOpenedTable resM(CreateResultTable(resultPaths[1]));
      TOpenedTable resF(CreateResultTable(resultPaths[2]));
      TOpenedTable* const results[] = {&resH, &resM, &resF};
      bool whole = true;  // every table made, read and written to its end
      for (int i = 0; i < 3; ++i)
        if (!*results[i]) {
          whole = false;
          if (Log) Log->Flush(kCreateError + resultPaths[i]);
        }
      TResultRows rowsH(resH.get()), rowsM(resM.get()), rowsF(resF.get());
      const TResultFields fieldsH(resH.get()), fieldsM(resM.get()), fieldsF(resF.get());
      int noShipment = 0, notAdded = 0;
      const Data4 c = costs.get(), t = tail.get();
      const TCostFields costFields(c);
      const TField modelId(c, cost::model_id), misc1(c, cost::misc1);
      const TField svcCode(t, tail::svc_code), letter(t, tail::letter), market(t, tail::market), pieces(t, tail::tot_pcs);
      std::string svcCodeText, marketText;
      code4errorCode(DbfSession, 0);  // a sum too wide for its field is reported and sets it
      int rc = whole ? d4top(c) : kDbError;
      for (; rc == kDbOk && whole; rc = d4skip(c, 1)) {
        // The ids as they stand now: the window may change them between two rows.
        const std::int32_t model = ifetch(modelId);
        const bool h = model == HistoricalModel, m = !h && model == MarginalModel, f = !h && !m && model == FutureModel;
        const TResultFields& result = h ? fieldsH : m ? fieldsM : fieldsF;
        TResultRows& rows = h ? rowsH : m ? rowsM : rowsF;
        if (!h && !m && !f) {
          // Another model's row: not this bid's results.
        } else if (const int go = d4go(t, ifetch(misc1)); go != kDbOk) {
          if (go == kDbEof) ++noShipment;
          else whole = false;  // a damaged Tail row is no missing one
        } else {
          fetch(svcCode, svcCodeText);
          fetch(market, marketText);
          if (rows.MakeCurrent(svcCodeText, tfetch(letter), marketText)) AddCosts(result, costFields, dfetch(pieces));
          else ++notAdded;
        }
        HandleMessages();
      }
      // Sums from half a cost table, or tables that did not reach the disk, are no results.
      whole = whole && rc == kDbEof;
      for (TOpenedTable* result : results)
        if (*result) whole = DivideByPieces(*this, result->get()) && result->Close() == kDbOk && whole;
      done = whole && code4errorCode(DbfSession, 0) == 0;
      // What the sums lack is not the stage's failure, but the day log keeps it.
      if (Log && noShipment > 0) Log->Flush(Format("%d cost rows of %s skipped: misc1 names no row of its Tail", noShipment, bid));
      if (Log && notAdded > 0) Log->Flush(Format("%d cost rows of %s skipped: no row could be added for them", notAdded, bid));
    }
  }
  if (done) {
    UpdateBidStatus(bid, bidstatus::kPost, "");
    WriteStatus("", kOk, true);
  } else {
    // The export reads whatever result tables of the bid it finds: an earlier run's, or
    // this run's half made, would be sent as this run's.
    for (const std::string& path : resultPaths)
      for (const char* ext : {".dbf", ".fpt", ".cdx"}) DeleteEveryCase(path + ext);
    WriteStatus(bid, kFailed, false);
  }
}

}  // namespace corvanta
