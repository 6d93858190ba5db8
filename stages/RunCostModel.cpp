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
        int rc = d4top(t);
        for (; rc == kDbOk; rc = d4skip(t, 1)) {
          HandleMessages();
          TCostLineRow row;
          row.Market = FieldText(t, tail::market);
          row.CtryCode = FieldText(t, tail::ctry_code);
          row.Postal = FieldText(t, tail::postal);
          row.TotPcsText = FieldText(t, tail::tot_pcs);
          row.TotPcs = dfetch(t, tail::tot_pcs);
          row.TotPcsInt = ifetch(t, tail::tot_pcs);
          row.TotWgt = dfetch(t, tail::tot_wgt);
          row.Letter = tfetch(t, tail::letter);
          row.SvcCode = ifetch(t, tail::svc_code);
          row.TotCharge = FieldText(t, tail::tot_charge);
          row.RecNo = d4recNo(t);
          const std::string kind = CostMarketKind(row.Market);
          if (kind == "DOM") {
            if (postal && SeekCdnPostal(postal.get(), row.Postal)) {
              row.DestSlic = FieldText(postal.get(), postal::slic);
              row.DestTown = FieldText(postal.get(), postal::town);
            }
          } else if (kind == "TB") {
            if (uszip && SeekUsZip(uszip.get(), row.Postal)) row.DestTown = FieldText(uszip.get(), uszip::city_name);
            if (uspostal && SeekUsPostal(uspostal.get(), row.Postal)) {
              row.DestSlic = FieldText(uspostal.get(), uspostal::center);
              row.Rrdd = FieldText(uspostal.get(), uspostal::rrdd);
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
