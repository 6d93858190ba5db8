// Stage 6: the bid's rated shipments totalled by zone and type into its shipment totals.
#include <string>

#include "rater/BidStatusTable.h"
#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "stages/FieldText.h"
#include "support/FileSys.h"
#include "support/Format.h"
#include "support/OpenedTable.h"
#include "support/Util.h"

namespace corvanta {

using namespace bidtables;

namespace {

constexpr const char* kGrouping = "Grouping...";
constexpr const char* kFailed = "Shipment data NOT Grouped!";
constexpr const char* kOk = "Ok";
// Zones from this one on are letter zones; the types the totals rows are named by.
constexpr std::int32_t kFirstLetterZone = 291;
constexpr const char* kLetters = "Letters";
constexpr const char* kPackages = "Pak/Package";
constexpr const char* kMulti = "Multi";
constexpr const char* kSingle = "Single";

// Adds one shipment to the current totals row, each value written back at once.
void AddShipment(Data4 totals, Data4 tail) {
  using namespace shipmentdata;
  dreplace(totals, tot_ship, dfetch(totals, tot_ship) + 1);
  dreplace(totals, tot_pcs, dfetch(totals, tot_pcs) + dfetch(tail, tail::tot_pcs));
  dreplace(totals, tot_crate, dfetch(totals, tot_crate) + dfetch(tail, tail::tot_crate));
  dreplace(totals, tot_zovrat, dfetch(totals, tot_zovrat) + dfetch(tail, tail::tot_charge));
  dreplace(totals, tot_wgt, dfetch(totals, tot_wgt) + dfetch(tail, tail::tot_wgt));
  dreplace(totals, wgt_p_ship, dfetch(totals, tot_wgt) / dfetch(totals, tot_ship));
  dreplace(totals, tot_1lbrat, dfetch(totals, tot_1lbrat) + dfetch(tail, tail::addcharge));
}

}  // namespace

void TRaterCore::GroupShipments(const std::string& bid) {
  WriteStatus(bid, kGrouping, false);
  const std::string stem = BidFile(ResultsFolder, bid, kShip);
  bool grouped = false, partial = false;
  // Each run starts again from the template's rows.
  if (FileSys::CopyFile(DataFolder + shipmentdata::kTableDbf, stem + ".dbf", false)) {
    const Tag4Info tags[] = {{shipmentdata::kTag, shipmentdata::kTagKey, nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    CreateIndex(DbfSession, stem, tags);
    TOpenedTable totals(OpenTable(DbfSession, stem + ".dbf", shipmentdata::kTag));
    if (totals) {
      const Data4 s = totals.get();
      TOpenedTable head(OpenTable(DbfSession, BidFile(RatedFolder, bid, kHead), ""));
      const bool multOnly = head && tfetch(head.get(), head::mult_only);
      TOpenedTable tail(head ? OpenTable(DbfSession, BidFile(RatedFolder, bid, kTail), "") : 0);
      if (tail) {
        const Data4 t = tail.get();
        code4errorCode(DbfSession, 0);
        int rc = d4top(t);
        for (; rc == kDbOk; rc = d4skip(t, 1)) {
          const std::int32_t zone = ifetch(t, tail::zone);
          const std::string key = Format("%d", zone);
          if (seek(s, key) == kDbOk) {
            const char* type = zone >= kFirstLetterZone ? (tfetch(t, tail::letter) ? kLetters : kPackages)
                               : multOnly || dfetch(t, tail::tot_pcs) > 1 ? kMulti
                                                                          : kSingle;
            // The zone's first row of that type, else its second row, else the table's last.
            if (FieldText(s, shipmentdata::Type) != type &&
                (d4seekNext(s, key.c_str()) != kDbOk || ifetch(s, shipmentdata::Zone) != zone))
              d4bottom(s);
            AddShipment(s, t);
            // A total too wide for its field was stored as asterisks, which read back as 0:
            // the sums would start again unseen, so there are no totals at all (reported).
            if (code4errorCode(DbfSession, 0) != 0) break;
          }
          HandleMessages();
        }
        grouped = rc == kDbEof;
        partial = !grouped;
      }
      tail.Close();
      head.Close();
      grouped = totals.Close() == kDbOk && grouped;
      // The index was for this run only; the table must open without it.
      FixCorruptDbf(stem + ".dbf", 0);
      // A Tail that could not be read to its end, or a total that did not fit, gives no
      // totals: the template's values stand.
      if (partial) FileSys::CopyFile(DataFolder + shipmentdata::kTableDbf, stem + ".dbf", false);
    }
  }
  // Also when the table did not open: no temporary index outlives the run.
  FileSys::DeleteFile(stem + ".cdx");
  if (grouped) {
    UpdateBidStatus(bid, bidstatus::kGroup, "");
    WriteStatus("", kOk, true);
  } else {
    WriteStatus(bid, kFailed, false);
  }
}

}  // namespace corvanta
