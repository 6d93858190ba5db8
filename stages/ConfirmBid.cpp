// Stage 8: the confirmation letter to the contact in the bid's header, after its export.
#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "stages/ConfirmationLetter.h"
#include "support/OpenedTable.h"
#include "support/Util.h"
#include "support/mail.h"

namespace corvanta {

namespace {

// The engine's report of unknown field names is off while the stage runs, so a header
// without an address field goes by silently; on again when the stage ends.
class TFieldNameReportOff {
 public:
  explicit TFieldNameReportOff(Code4 session) : session_(session) { code4errFieldName(session_, 0); }
  ~TFieldNameReportOff() { code4errFieldName(session_, 1); }
  TFieldNameReportOff(const TFieldNameReportOff&) = delete;
  TFieldNameReportOff& operator=(const TFieldNameReportOff&) = delete;

 private:
  Code4 session_;
};

std::string Fetched(Data4 table, const char* field) {
  std::string value;
  fetch(table, field, value);
  return value;
}

}  // namespace

void TRaterCore::ConfirmBid(const std::string& bid) {
  std::string status;
  {
    TFieldNameReportOff quiet(DbfSession);
    TOpenedTable head(OpenTable(DbfSession, bidtables::BidFile(RatedFolder, bid, bidtables::kHead), ""));
    if (head && d4fieldNumber(head.get(), bidtables::head::ssa_email) > 0) {
      const std::string address = Fetched(head.get(), bidtables::head::ssa_email);
      if (!address.empty()) {
        WriteStatus(bid, kSendingConfirmation, false);
        SendConfirmationMail(head.get(), address, status);
      }
    }
  }
  if (status == kMailSent)
    WriteStatus(bid, kConfirmationSent, false);
  else
    WriteStatus(bid, kConfirmationNotSent + status, false);
}

void TRaterCore::SendConfirmationMail(Data4 head, const std::string& recipient, std::string& status) {
  status = kMailMissingInput;
  if (recipient.empty() || SmtpHost.empty()) return;
  const std::string to = CompleteRecipient(recipient, DefaultMailDomain);
  std::vector<std::string> lines;
  if (head) {
    namespace fields = bidtables::head;
    const TLetterFields named{Fetched(head, fields::ssa_name), Fetched(head, fields::comp_name),
                              Fetched(head, fields::local_bid)};
    lines = ConfirmationLetterLines(&named, ReplyToText);
  } else {
    lines = ConfirmationLetterLines(nullptr, ReplyToText);
  }
  const std::vector<std::string> noBlindCopies;
  SendMail(SmtpUserID, SmtpHost, SmtpPort, SenderAddress, {to}, &noBlindCopies, kConfirmationSubject, "", &lines, "",
           status);
}

}  // namespace corvanta
