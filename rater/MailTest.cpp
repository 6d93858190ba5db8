// The Setup tab's mail test: the confirmation letter with its placeholder lines to an address
// the operator types, on the SMTP values of the edit boxes, which are saved once it went out.
#include <QLineEdit>
#include <QPushButton>

#include "rater/Cp1252.h"
#include "rater/DisabledWhileRunning.h"
#include "rater/Rater.h"
#include "stages/ConfirmationLetter.h"
#include "support/WholeNumber.h"
#include "support/mail.h"

namespace corvanta {

namespace {

constexpr const char* kMailTestCaption = "Email Test";
constexpr const char* kMailTestSent = "Email sent...";
constexpr const char* kMailTestFailed = "Error sending mail: ";

std::string Text(const QLineEdit* e) { return ToCp1252(e->text()); }

}  // namespace

void TMainRateForm::btnEmailTestClick() {
  Guarded([this] { MailTest(); });
}

void TMainRateForm::MailTest() {
  TDisabledWhileRunning disabled(btnEmailTest);
  std::string address;
  const std::string prompt = "Email (@" + DefaultMailDomain + " added by default) to send to:";
  if (!Dialog().Input(kMailTestCaption, prompt, address)) return;

  const std::string userID = SmtpUserID, host = SmtpHost, replyTo = ReplyToText;
  const std::int32_t port = SmtpPort;
  const auto restore = [&] {
    SmtpUserID = userID;
    SmtpHost = host;
    SmtpPort = port;
    ReplyToText = replyTo;
  };
  SmtpUserID = Text(ebxUserID);
  SmtpHost = Text(ebxHost);
  SmtpPort = WholeNumberOr(Text(ebxPort), 25);
  ReplyToText = Text(ebxReplyTo);

  std::string status;
  try {
    SendConfirmationMail(0, address, status);
  } catch (...) {
    // A test that failed, however, leaves the settings as they were.
    restore();
    throw;
  }
  if (status == kMailSent) {
    SaveSettings(true);
    Dialog().Message(kApplicationTitle, kMailTestSent, Dialogs::Icon::None);
  } else {
    restore();
    Dialog().Message(kApplicationTitle, kMailTestFailed + ("\n" + status), Dialogs::Icon::None);
  }
}

}  // namespace corvanta
