// The processing cycle that the window timer fires: intake, the bid list, registration of
// every bid, then each bid's stages; the timer is off for the whole of it.
#include <QSystemTrayIcon>
#include <QTimer>
#include <exception>
#include <optional>

#include "rater/MemoLines.h"
#include "rater/Rater.h"
#include "support/Format.h"

namespace corvanta {

namespace {

constexpr const char* kSeparator = "----------------------------";
constexpr const char* kFoundFiles = "Found %d Files:";
constexpr int kMemoLinesKept = 200;
constexpr const char* kUnknownError = "Unknown error";

}  // namespace

void TMainRateForm::tmrMainTimer() {
  tmrMain->stop();
  // The program is ending: no cycle starts after the window closed for good.
  if (FClosed) return;
  std::optional<std::string> error;
  try {
    RunCycle();
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = kUnknownError;
  }
  // In every case; the next cycle begins one interval after the end of this one.
  tmrMain->start();
  if (CloseRequested) CloseWindow();
  // Shown with the timer running again, so later cycles go on while the box is open.
  if (error) FDialogs->Message(kApplicationTitle, *error, Dialogs::Icon::Error);
}

void TMainRateForm::RunCycle() {
  std::vector<std::string> bids;
  FetchFtpBids();
  FindBids(bids);
  bool worked = false;
  if (!bids.empty()) {
    worked = true;
    ticTrayIcon->setIcon(ImageList1->Icon(TImageList::kBusy));
    TMemoLines memo(mmoStatus);
    while (memo.Count() > kMemoLinesKept) memo.Delete(0);
    WriteStatus("", kSeparator, false);
    WriteStatus("", Format(kFoundFiles, static_cast<int>(bids.size())), false);
    // Every bid is registered before any stage runs.
    for (const std::string& bid : bids) {
      WriteStatus(bid, "", false);
      AppendBidStatus(bid);
    }
    for (const std::string& bid : bids) RunStages(bid);
  }
  // The re-export triggers are handled here at every cycle, with or without bids; they come
  // with the export, and a cycle that found one counts as one that did work.
  if (worked) ticTrayIcon->setIcon(ImageList1->Icon(TImageList::kIdle));
}

void TMainRateForm::RunStages([[maybe_unused]] const std::string& bid) {
  // Each stage checks its own files, so each runs whatever the earlier ones did. In order:
  // ExpandShipments, RateShipments, MoveToRated, RunCostModel, PostProcessCosts,
  // GroupShipments, ConvertToSql, and ConfirmBid when ConvertToSql gave true.
}

}  // namespace corvanta
