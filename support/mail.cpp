#include "support/mail.h"

#include <optional>

#include "support/CurlSmtp.h"
#include "support/FileSys.h"
#include "support/MailMessage.h"
#include "support/SmtpAuthLogin.h"

namespace corvanta {
namespace {

// Deletes the attached file when the call ends, however it ends.
class DeleteWhenDone {
 public:
  explicit DeleteWhenDone(const std::string& path) : path_(path) {}
  ~DeleteWhenDone() {
    try {
      if (!path_.empty()) FileSys::DeleteFile(path_);
    } catch (...) {
    }
  }
  DeleteWhenDone(const DeleteWhenDone&) = delete;
  DeleteWhenDone& operator=(const DeleteWhenDone&) = delete;

 private:
  std::string path_;
};

std::vector<std::string> Envelope(const std::vector<std::string>& recipients,
                                  const std::vector<std::string>* blindCopies) {
  std::vector<std::string> envelope;
  for (const std::string& address : MailAddressList(recipients)) envelope.push_back(EnvelopeAddress(address));
  if (blindCopies)
    for (const std::string& address : MailAddressList(*blindCopies)) envelope.push_back(EnvelopeAddress(address));
  return envelope;
}

// The status of one sending.
std::string Deliver(const std::string& userName, const std::string& password, const std::string& host, int port,
                    const std::string& senderAddress, const std::vector<std::string>& recipients,
                    const std::vector<std::string>& envelope, const std::string& subject,
                    const std::string& bodyText, const std::vector<std::string>* bodyLines,
                    const std::string& attachmentFile) {
  MailContent content{senderAddress, recipients, subject, MailBody(bodyText, bodyLines), std::nullopt};
  if (!attachmentFile.empty()) {
    MailAttachment attachment{FileSys::BaseName(attachmentFile), {}};
    if (!FileSys::ReadAll(attachmentFile, attachment.content))
      return "Cannot read the attachment file " + attachmentFile;
    content.attachment = std::move(attachment);
  }
  std::string message = ComposeMessage(content, NewMailStamp(senderAddress));

  CurlSmtp smtp(host, port);
  if (!userName.empty()) {
    // libcurl answers an empty password with "=", which servers refuse (RFC 4954 wants an
    // empty line). So libcurl gets no credentials: it connects, the login runs here on its
    // socket, and the mail then goes over that same connection.
    if (std::optional<std::string> failure = smtp.Connect()) return *failure;
    if (smtp.OffersAuthLogin()) {
      int socket = smtp.Socket();
      if (socket < 0) return "Connection to the server was lost";
      if (std::optional<std::string> failure =
              SmtpAuthLogin(socket, userName, password, CurlSmtp::kReplyTimeoutSeconds * 1000))
        return *failure;
    }
  }
  if (std::optional<std::string> failure = smtp.Send(EnvelopeAddress(senderAddress), envelope, message))
    return *failure;
  return kMailSent;
}

// The last step at the routine's edge: even a failing assignment leaves no error behind.
void SetStatus(std::string& status, const char* text) noexcept {
  try {
    status = text;
  } catch (...) {
    status.clear();
  }
}

}  // namespace

void SendMailEx(const std::string& userName, const std::string& password, const std::string& host, int port,
                const std::string& senderAddress, const std::vector<std::string>& recipients,
                const std::vector<std::string>* blindCopies, const std::string& subject,
                const std::string& bodyText, const std::vector<std::string>* bodyLines,
                const std::string& attachmentFile, std::string& status) {
  try {
    if (recipients.empty()) {
      status = kMailNoRecipients;
      return;
    }
    // Items that are all blank leave no one to send to either; the attachment stays then.
    const std::vector<std::string> envelope = Envelope(recipients, blindCopies);
    if (envelope.empty()) {
      status = kMailNoRecipients;
      return;
    }
    status = kMailSent;
    DeleteWhenDone attachment(attachmentFile);
    status = Deliver(userName, password, host, port, senderAddress, recipients, envelope, subject, bodyText,
                     bodyLines, attachmentFile);
  } catch (const std::exception& e) {
    SetStatus(status, e.what());
  } catch (...) {
    SetStatus(status, "Unknown error while sending the mail");
  }
}

void SendMail(const std::string& userName, const std::string& host, int port, const std::string& senderAddress,
              const std::vector<std::string>& recipients, const std::vector<std::string>* blindCopies,
              const std::string& subject, const std::string& bodyText, const std::vector<std::string>* bodyLines,
              const std::string& attachmentFile, std::string& status) {
  SendMailEx(userName, "", host, port, senderAddress, recipients, blindCopies, subject, bodyText, bodyLines,
             attachmentFile, status);
}

}  // namespace corvanta
