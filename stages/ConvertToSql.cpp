// The export of one processed bid to the database in one transaction under its bid link.
#include "odbc/odbcini.h"
#include "rater/BidStatusTable.h"
#include "rater/RaterCore.h"
#include "stages/BidExport.h"
#include "stages/ExportConnection.h"
#include "support/FieldNameReports.h"

namespace corvanta {

namespace {

// Exports that the database rolled back are made again, up to this many in all.
constexpr int kAttempts = 3;

}  // namespace

bool TRaterCore::ConvertToSql(const std::string& bid) {
  std::string dataSource, user, password;
  ReadODBCSettings(ProgramFolder(), kODBCSettingsFallback, dataSource, user, password);
  // The conversion offers to handle messages after every column of every row; the core's
  // pump passes them on at most every 10 ms. A statement sleeps in the window's message wait.
  const TMessagePump pump = [this] { HandleMessages(); };
  for (int attempt = 1;; ++attempt) {
    TExportConnection db;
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
    TTransactionLoss loss = TTransactionLoss::kNone;
    {
      TFieldNameReportsOff quiet(DbfSession);
      WriteStatus(bid, "Converting to SQL...", false);
      TBidExport exporting(*this, bid, db.Lookup(), db.Writer(), pump);
      result = exporting.Run(link);
      loss = exporting.Loss();
    }
    // Nothing of a transaction that the server ended may be committed: what ran after the end
    // ran in a new one.
    if (loss != TTransactionLoss::kNone) result = false;
    // A commit that fails loses the bid as surely as a rollback does.
    if (!db.End(result)) result = false;
    // A deadlock or a lock that another installation held too long: the bid goes again, whole.
    if (loss == TTransactionLoss::kRolledBack && attempt < kAttempts) continue;
    if (result) {
      UpdateBidStatus(bid, bidstatus::kSql, "");
      UpdateBidStatus(bid, bidstatus::kBidLink, link);
      WriteStatus("", "Ok", true);
    } else {
      WriteStatus(bid, "NOT Converted to SQL!", false);
    }
    return result;
  }
}

}  // namespace corvanta
