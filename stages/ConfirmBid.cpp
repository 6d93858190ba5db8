// Stage 8: the confirmation letter to the contact in the bid's header, after its export.
#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "stages/ConfirmationLetter.h"
#include "stages/FieldText.h"
#include "support/FieldNameReports.h"
#include "support/OpenedTable.h"
#include "support/Util.h"
#include "support/mail.h"

namespace corvanta {

// The closing status line depends on status alone. It stays empty when the table does not open or
// the address field is missing or blank, so the not-sent line then carries no reason.
void TRaterCore::ConfirmBid(const std::string& bid) {
  std::string status;
  {
    // A header without an address field goes by silently.
    TFieldNameReportsOff quiet(DbfSession);
    TOpenedTable head(OpenTable(DbfSession, bidtables::BidFile(RatedFolder, bid, bidtables::kHead), ""));
    if (head && d4fieldNumber(head.get(), bidtables::head::ssa_email) > 0) {
      const std::string address = FieldText(head.get(), bidtables::head::ssa_email);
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
  // Set before the checks, so that the early return already leaves its reason for the caller to
  // show.
  status = kMailMissingInput;
  if (recipient.empty() || SmtpHost.empty()) return;
  const std::string to = CompleteRecipient(recipient, DefaultMailDomain);
  // Tested after completion: blanks and control characters around a name without an at sign are
  // gone by now, while an address that has one is tested just as it was given, and the default
  // domain is tested too.
  if (HoldsControlCharacter(to)) {
    status = kMailControlInAddress;
    return;
  }
  std::vector<std::string> lines;
  // A null head is allowed and yields the letter with placeholder texts.
  if (head) {
    namespace fields = bidtables::head;
    const TLetterFields named{FieldText(head, fields::ssa_name), FieldText(head, fields::comp_name),
                              FieldText(head, fields::local_bid)};
    lines = ConfirmationLetterLines(&named, ReplyToText);
  } else {
    lines = ConfirmationLetterLines(nullptr, ReplyToText);
  }
  const std::vector<std::string> noBlindCopies;
  SendMail(SmtpUserID, SmtpHost, SmtpPort, SenderAddress, {to}, &noBlindCopies, kConfirmationSubject, "", &lines, "",
           status);
}

}  // namespace corvanta
