// Stage 3: the bid's tables leave the receive folder for the rated folder, and the header's
// sales strategy is written beside them as text.
#include <string>

#include "rater/BidStatusTable.h"
#include "rater/RaterCore.h"
#include "stages/BidLeftovers.h"
#include "stages/BidTables.h"
#include "stages/FieldText.h"
#include "support/OpenedTable.h"
#include "support/FileSys.h"

namespace corvanta {

using namespace bidtables;

namespace {

constexpr const char* kMoving = "Move to 'Rated'...";
constexpr const char* kMoveError = "ERROR! Moving file(s)";
constexpr const char* kOk = "Ok";
constexpr const char* kLineEnd = "\r\n";

}  // namespace

void TRaterCore::MoveToRated(const std::string& bid) {
  WriteStatus(bid, kMoving, false);
  for (const char* suffix : kMovedSuffixes)
    MoveFileReplace(BidFile(RecvFolder, bid, suffix), BidFile(RatedFolder, bid, suffix));
  // A Tail that has memo fields cannot open without its memo file.
  MoveFileReplace(BidFile(RecvFolder, bid, kTailFpt), BidFile(RatedFolder, bid, kTailFpt));

  std::string strategy;
  {
    TOpenedTable head(OpenTable(DbfSession, BidFile(RatedFolder, bid, kHead), ""));
    HandleMessages();
    if (!head) {
      WriteStatus(bid, kMoveError, false);
      return;
    }
    // The bid has left the receive folder: nothing of it stays there.
    RemoveBidLeftovers(RecvFolder, bid);
    // A memo that cannot be read is a header that did not arrive whole, not an empty text.
    code4errorCode(DbfSession, 0);
    strategy = FieldText(head.get(), head::sale_strat);
    strategy.erase(strategy.find_last_not_of(' ') + 1);
    if (code4errorCode(DbfSession, 0) != 0) {
      WriteStatus(bid, kMoveError, false);
      return;
    }
  }
  // The memo gives its whole text; the file takes it without trailing blanks. A failure to
  // write it is not reported; an empty strategy leaves an earlier file.
  if (!strategy.empty()) FileSys::WriteAll(BidFile(RatedFolder, bid, kHeadTxt), strategy + kLineEnd);

  // "Ok" comes before the stamp here, unlike the other stages.
  WriteStatus("", kOk, true);
  UpdateBidStatus(bid, bidstatus::kMove, "");
}

}  // namespace corvanta
