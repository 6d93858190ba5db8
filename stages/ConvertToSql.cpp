// The export of one processed bid to the database in one transaction under its bid link.
#include "odbc/odbcini.h"
#include "rater/BidStatusTable.h"
#include "rater/RaterCore.h"
#include "stages/BidExport.h"
#include "stages/ExportConnection.h"
#include "support/FieldNameReports.h"

namespace corvanta {

bool TRaterCore::ConvertToSql(const std::string& bid) {
  std::string dataSource, user, password;
  ReadODBCSettings(ProgramFolder(), kODBCSettingsFallback, dataSource, user, password);
  TExportConnection db;
  // The conversion offers to handle messages after every column of every row; the core's
  // pump passes them on at most every 10 ms. A statement sleeps in the window's message wait.
  const TMessagePump pump = [this] { HandleMessages(); };
  TODBCHooks hooks{
      pump, [this](const std::string& text) { Dialog().Message(kApplicationTitle, text, Dialogs::Icon::Error); },
      MessageWait()};
  if (!db.Open(std::move(hooks), dataSource, user, password)) {
    WriteStatus("", "ERROR... CANNOT CONNECT TO ORACLE!!!", false);
    WriteStatus("", "(Check the RAZERUZ.ini file?)", false);
    return false;
  }
  bool result = false;
  std::string link;
  {
    TFieldNameReportsOff quiet(DbfSession);
    WriteStatus(bid, "Converting to SQL...", false);
    result = TBidExport(*this, bid, db.Lookup(), db.Writer(), pump).Run(link);
  }
  // A commit that fails loses the bid as surely as a rollback does.
  if (!db.End(result)) result = false;
  if (result) {
    UpdateBidStatus(bid, bidstatus::kSql, "");
    UpdateBidStatus(bid, bidstatus::kBidLink, link);
    WriteStatus("", "Ok", true);
  } else {
    WriteStatus(bid, "NOT Converted to SQL!", false);
  }
  return result;
}

}  // namespace corvanta
