// Stage 6: the bid's rated shipments totalled by zone and type into its shipment totals.
#include <charconv>
#include <string>

#include "rater/BidStatusTable.h"
#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "stages/FieldText.h"
#include "support/FileSys.h"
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

// The fields a shipment adds to its totals row, looked up once per table.
struct TGroupFields {
  TGroupFields(Data4 totals, Data4 tail)
      : totShip(totals, shipmentdata::tot_ship), totPcs(totals, shipmentdata::tot_pcs),
        totCrate(totals, shipmentdata::tot_crate), totZovrat(totals, shipmentdata::tot_zovrat),
        totWgt(totals, shipmentdata::tot_wgt), wgtPShip(totals, shipmentdata::wgt_p_ship),
        tot1lbrat(totals, shipmentdata::tot_1lbrat), type(totals, shipmentdata::Type), zone(totals, shipmentdata::Zone),
        tailPcs(tail, tail::tot_pcs), tailCrate(tail, tail::tot_crate), tailCharge(tail, tail::tot_charge),
        tailWgt(tail, tail::tot_wgt), tailAddcharge(tail, tail::addcharge), tailZone(tail, tail::zone),
        tailLetter(tail, tail::letter) {}
  TField totShip, totPcs, totCrate, totZovrat, totWgt, wgtPShip, tot1lbrat, type, zone;
  TField tailPcs, tailCrate, tailCharge, tailWgt, tailAddcharge, tailZone, tailLetter;
};

// Adds one shipment to the current totals row, each value written back at once.
void AddShipment(const TGroupFields& f) {
  dreplace(f.totShip, dfetch(f.totShip) + 1);
  dreplace(f.totPcs, dfetch(f.totPcs) + dfetch(f.tailPcs));
  dreplace(f.totCrate, dfetch(f.totCrate) + dfetch(f.tailCrate));
  dreplace(f.totZovrat, dfetch(f.totZovrat) + dfetch(f.tailCharge));
  dreplace(f.totWgt, dfetch(f.totWgt) + dfetch(f.tailWgt));
  dreplace(f.wgtPShip, dfetch(f.totWgt) / dfetch(f.totShip));
  dreplace(f.tot1lbrat, dfetch(f.tot1lbrat) + dfetch(f.tailAddcharge));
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
        const TGroupFields f(s, t);
        std::string typeText;
        code4errorCode(DbfSession, 0);
        int rc = d4top(t);
        for (; rc == kDbOk; rc = d4skip(t, 1)) {
          const std::int32_t zone = ifetch(f.tailZone);
          char key[16];
          *std::to_chars(key, key + sizeof key - 1, zone).ptr = '\0';
          if (d4seek(s, key) == kDbOk) {
            const char* type = zone >= kFirstLetterZone ? (tfetch(f.tailLetter) ? kLetters : kPackages)
                               : multOnly || dfetch(f.tailPcs) > 1 ? kMulti
                                                                   : kSingle;
            // The zone's first row of that type, else its second row, else the table's last.
            fetch(f.type, typeText);
            if (typeText != type && (d4seekNext(s, key) != kDbOk || ifetch(f.zone) != zone)) d4bottom(s);
            AddShipment(f);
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
