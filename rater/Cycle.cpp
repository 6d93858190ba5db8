// One processing cycle's work: intake, the bid list, registration of every bid, then each
// bid's stages. The window's timer runs it (rater/CycleTimer.cpp).
#include "rater/RaterCore.h"
#include "support/Format.h"

namespace corvanta {

namespace {

constexpr const char* kSeparator = "----------------------------";
constexpr const char* kFoundFiles = "Found %d Files:";
constexpr int kMemoLinesKept = 200;

}  // namespace

void TRaterCore::RunCycle() {
  std::vector<std::string> bids;
  FetchFtpBids();
  FindBids(bids);
  bool worked = false;
  if (!bids.empty()) {
    worked = true;
    ShowBusy(true);
    while (Memo().Count() > kMemoLinesKept) Memo().DeleteFirst();
    WriteStatus("", kSeparator, false);
    WriteStatus("", Format(kFoundFiles, static_cast<int>(bids.size())), false);
    // Every bid is registered before any stage runs.
    for (const std::string& bid : bids) {
      WriteStatus(bid, "", false);
      AppendBidStatus(bid);
    }
    // With a Close pending no further bid begins: its road would end at the cost-model
    // stage, in Rated/, where only an operator takes it up again. It waits in Recv/ for the
    // next start, which registers it again.
    for (const std::string& bid : bids) {
      if (CloseRequested) break;
      RunStages(bid);
    }
  }
  // The re-export triggers of Recv/ReSQL, at every cycle with or without bids; a cycle that
  // found one counts as one that worked.
  if (ProcessReSql()) worked = true;
  if (worked) ShowBusy(false);
}

void TRaterCore::RunStages(const std::string& bid) {
  // Each stage checks its own files, so each runs whatever the earlier ones did. The stages
  // are still to come; their calls go here, in this order:
  ExpandShipments(bid);
  RateShipments(bid);
  MoveToRated(bid);

  // RunCostModel, PostProcessCosts, GroupShipments.
  RunCostModel(bid);
  // A Close that ended the cost-model program, or kept it from starting, ends this bid's road
  // here: the later stages would fold, export and mail what a cut-short run left. The bid
  // stays in Rated/ for an operator to run again.
  if (CloseRequested) return;
  PostProcessCosts(bid);
  GroupShipments(bid);

  // ConfirmBid, only when ConvertToSql gave true.
  if (ConvertToSql(bid)) ConfirmBid(bid);
}

}  // namespace corvanta
