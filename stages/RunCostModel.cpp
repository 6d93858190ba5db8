// Stage 4: the bid's shipments become the cost-model program's input, and the program runs.
#include <string>
#include <vector>

#include "rater/BidStatusTable.h"
#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "stages/BidLeftovers.h"
#include "stages/CostModelFiles.h"
#include "stages/CostModelLine.h"
#include "stages/FieldText.h"
#include "support/FieldNameReports.h"
#include "support/FileSys.h"
#include "support/OpenedTable.h"
#include "support/Util.h"

namespace corvanta {

using namespace bidtables;

namespace {

constexpr const char* kRunning = "'Ostrel'ing...";
constexpr const char* kFailed = "NOT 'Ostrel'ed!";
constexpr const char* kOk = "Ok";

// The bid volume: both volume fields of every catalogue service that Head carries.
double BidVolume(Code4 session, const std::string& dataFolder, Data4 head) {
  double volume = 0;
  TOpenedTable catalogue(mOpen(session, dataFolder + services::kTable, ""));
  if (!catalogue) return 0;
  // Head carries the fields of some services only; a missing one is no error here.
  TFieldNameReportsOff quiet(session);
  for (int rc = d4top(catalogue.get()); rc == kDbOk; rc = d4skip(catalogue.get(), 1)) {
    const std::string f = FieldText(catalogue.get(), services::dbf_field);
    if (f.empty() || d4fieldNumber(head, head::Volume1(f).c_str()) <= 0) continue;
    volume = volume + dfetch(head, head::Volume1(f)) + dfetch(head, head::Volume2(f));
  }
  return volume;
}

}  // namespace

void TRaterCore::SetLineField(std::int32_t field, const std::string& value) {
  InsertLineField(CostLine, field, value);
}

void TRaterCore::RunCostModel(const std::string& bid) {
  CostLine.clear();
  bool inputWritten = false;
  const std::string input = RatedFolder + kCostInput;
  {
    TOpenedTable head(OpenTable(DbfSession, BidFile(RatedFolder, bid, kHead), ""));
    if (head) {
      WriteStatus(bid, kRunning, false);
      TOpenedTable postal(mOpen(DbfSession, DataFolder + postal::kTable, postal::kTag));
      TOpenedTable uszip(mOpen(DbfSession, DataFolder + uszip::kTable, uszip::kTag));
      TOpenedTable uspostal(mOpen(DbfSession, DataFolder + uspostal::kTable, uspostal::kTag));
      TCostLineOrigin origin;
      origin.Postal = FieldText(head.get(), head::postal);
      origin.AvgCube = FieldText(head.get(), head::avg_cube);
      origin.FifthVolume = BidVolume(DbfSession, DataFolder, head.get()) / 5;
      if (postal && SeekCdnPostal(postal.get(), origin.Postal)) {
        origin.Slic = FieldText(postal.get(), postal::slic);
        origin.Town = FieldText(postal.get(), postal::town);
      }
      TOpenedTable tail(OpenTable(DbfSession, BidFile(RatedFolder, bid, kTail), ""));
      if (tail) {
        TCostModelTextFile file(input);
        file.WriteLine(kCostInputHeader);
        const Data4 t = tail.get();
        const TField market(t, tail::market), ctryCode(t, tail::ctry_code), postalCode(t, tail::postal),
            pieces(t, tail::tot_pcs), weight(t, tail::tot_wgt), letter(t, tail::letter), svcCode(t, tail::svc_code),
            charge(t, tail::tot_charge);
        const TField slic(postal.get(), postal::slic), town(postal.get(), postal::town),
            cityName(uszip.get(), uszip::city_name), center(uspostal.get(), uspostal::center),
            rrdd(uspostal.get(), uspostal::rrdd);
        TCostLineRow row;  // kept for the room of its texts
        int rc = d4top(t);
        for (; rc == kDbOk; rc = d4skip(t, 1)) {
          HandleMessages();
          fetch(market, row.Market);
          fetch(ctryCode, row.CtryCode);
          fetch(postalCode, row.Postal);
          fetch(pieces, row.TotPcsText);
          row.TotPcs = dfetch(pieces);
          row.TotPcsInt = ifetch(pieces);
          row.TotWgt = dfetch(weight);
          row.Letter = tfetch(letter);
          row.SvcCode = ifetch(svcCode);
          fetch(charge, row.TotCharge);
          row.RecNo = d4recNo(t);
          row.DestSlic.clear();
          row.DestTown.clear();
          row.Rrdd.clear();
          const std::string kind = CostMarketKind(row.Market);
          if (kind == "DOM") {
            if (postal && SeekCdnPostal(postal.get(), row.Postal)) {
              fetch(slic, row.DestSlic);
              fetch(town, row.DestTown);
            }
          } else if (kind == "TB") {
            if (uszip && SeekUsZip(uszip.get(), row.Postal)) fetch(cityName, row.DestTown);
            if (uspostal && SeekUsPostal(uspostal.get(), row.Postal)) {
              fetch(center, row.DestSlic);
              fetch(rrdd, row.Rrdd);
            }
          }
          BuildCostLine(CostLine, origin, row);
          file.WriteLine(CostLine);
          CostLine.clear();
        }
        // Half an input would be costed as a whole bid: a file that failed, or the lines of a
        // Tail that could not be read to its end, count as none.
        inputWritten = file.Close() && rc == kDbEof;
        if (!inputWritten) FileSys::DeleteFile(input);
      }
    }
  }

  // Whatever happened above: no earlier output may pass for this run's, in any letter case.
  for (const char* table : {kCost, kImp}) DeleteEveryCase(BidFile(CostOutFolder, bid, table) + ".dbf");
  // The program opens exactly the paths it is given, so it is given them as they are on
  // disk: the folder as it is named there, and files that lie there under exactly their names.
  const std::string outFolder = FileSys::Resolve(StripTrailingBackslash(CostOutFolder));
  TCostModelTextFile command(CostOutFolder + kCostCommand);
  command.WriteLine(CostCommandLine(outFolder + "/", HistoricalModel, MarginalModel, FutureModel, bid));
  const bool commandWritten = command.Close();
  // Without an input of this run this removes the last one, so no other bid's is read.
  DeleteEveryCase(CostOutFolder + kCostInput);
  MoveFileReplace(input, CostOutFolder + kCostInput);

  const bool started = ExecuteAndWait(CostModelProgram,
                                      {CostModelUser, CostModelPassword, CostModelSource,
                                       FileSys::Resolve(CostOutFolder + kCostCommand)},
                                      outFolder);
  if (inputWritten && commandWritten && started) {
    UpdateBidStatus(bid, bidstatus::kCostModel, "");
    WriteStatus("", kOk, true);
  } else {
    WriteStatus(bid, kFailed, false);
  }
}

}  // namespace corvanta
