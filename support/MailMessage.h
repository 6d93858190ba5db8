#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// The display name in front of the sender address of every mail the program sends.
inline constexpr const char* kMailSenderName = "Dorvel";

// A file carried by a mail: the name it goes by and its bytes.
struct MailAttachment {
  std::string name;     // the file's name without its folder
  std::string content;
};

// What one mail says; blind copies never appear in it, only in the envelope.
struct MailContent {
  std::string sender;                     // the From address and the one Reply-To address
  std::vector<std::string> recipients;    // items of the recipient list, for the To header
  std::string subject;
  std::vector<std::string> body;          // the body's lines
  std::optional<MailAttachment> attachment;
};

// The parts of a message that differ at each sending.
struct MailStamp {
  std::string date;        // RFC 5322 date-time
  std::string messageId;   // with its angle brackets
  std::string boundary;    // of the multipart form
};

// The body's lines: the body text first when it is not empty, then the lines given (null = none).
std::vector<std::string> MailBody(const std::string& bodyText, const std::vector<std::string>* lines);

// The addresses of a list's items taken as one comma-separated text: blanks around each
// removed, control characters dropped, empty ones left out. Commas inside double quotes
// do not separate.
std::vector<std::string> MailAddressList(const std::vector<std::string>& items);
// The bare address for the envelope and the From header: the part inside angle brackets when
// there is one, without control characters or surrounding blanks.
std::string EnvelopeAddress(const std::string& address);

// RFC 5322 date-time of a local time whose offset from UTC is given in seconds, with English
// day and month names whatever the locale: "Tue, 02 Jan 2024 10:11:12 +0100".
std::string FormatMailDate(const std::tm& local, long utcOffsetSeconds);
// Today's stamp: the local date and time, a fresh Message-ID in the sender's domain, a fresh
// boundary.
MailStamp NewMailStamp(const std::string& sender);

// The whole message as SMTP's DATA carries it: CR LF line ends, not yet dot-stuffed.
// A header value never holds a line break, whatever the texts hold.
std::string ComposeMessage(const MailContent& content, const MailStamp& stamp);

}  // namespace corvanta
