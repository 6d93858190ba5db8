/*
 * Builds a complete mail message as text from its content and a stamp. ComposeMessage writes the
 * headers first, then one of three forms: the text alone, the attachment alone, or both as parts
 * of a multipart message. TextPart and AttachmentPart each return a part's headers and hand its
 * encoded content back through a reference, so the same pair serves as a whole message or as one
 * part. Date, Message-ID and boundary come from the stamp, so composing is repeatable for a given
 * stamp; NewMailStamp is where clock and random numbers enter.
 */
#include "support/MailMessage.h"

#include <unistd.h>

#include <cstdio>
#include <random>

#include "support/MimeEncode.h"

namespace corvanta {
namespace {

// Counted without the CR LF: a line of 998 characters still goes out as 7bit, one of 999 makes the
// whole text quoted-printable.
constexpr std::size_t kMaxTextLine = 998;

// Control characters in a header value become blanks, so none can end the header early.
std::string CleanHeaderValue(std::string s) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and turn
  // into blanks, which would ruin UTF-8 text.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return s;
}

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// The lines of the body text with CR LF ends; a line break inside an item starts a new line.
std::string BodyText(const std::vector<std::string>& lines) {
  // An item "a\nb" gives "a\r\nb\r\n", and an item "a\n" gives "a\r\n\r\n", a line and an empty
  // one. No items give an empty text.
  std::string out;
  for (const std::string& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (c == '\r' || c == '\n') {
        if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') ++i;
        out += "\r\n";
      } else {
        out += c;
      }
    }
    out += "\r\n";
  }
  return out;
}

// 7bit when the text is plain ASCII in lines SMTP can carry, else quoted-printable.
bool NeedsEncoding(const std::string& text) {
  std::size_t column = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      column = 0;
      ++i;
      continue;
    }
    if (c >= 0x80 || (c < 0x20 && c != '\t') || c == 0x7F) return true;
    if (++column > kMaxTextLine) return true;
  }
  return false;
}

std::string TextPart(const std::vector<std::string>& lines, std::string& content) {
  std::string text = BodyText(lines);
  std::string headers = "Content-Type: text/plain; charset=" + std::string(mime::kCharset) + "\r\n";
  if (NeedsEncoding(text)) {
    headers += "Content-Transfer-Encoding: quoted-printable\r\n";
    content = mime::QuotedPrintable(text);
  } else {
    headers += "Content-Transfer-Encoding: 7bit\r\n";
    content = std::move(text);
  }
  return headers;
}

std::string AttachmentPart(const MailAttachment& attachment, std::string& content) {
  // The name is cleaned once and used in both headers, so the two parameters agree.
  std::string name = CleanHeaderValue(attachment.name);
  content = mime::Base64Lines(attachment.content);
  return "Content-Type: application/octet-stream; " + mime::Parameter("name", name) + "\r\n" +
         "Content-Disposition: inline; " + mime::Parameter("filename", name) + "\r\n" +
         "Content-Transfer-Encoding: base64\r\n";
}

std::string RandomHex(std::size_t digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, 15);
  std::string out;
  for (std::size_t i = 0; i < digits; ++i) out += kHex[pick(device)];
  return out;
}

// The domain for a Message-ID: the sender's, else this host's name.
std::string MessageIdDomain(const std::string& sender) {
  std::string address = EnvelopeAddress(sender);
  // The last "@" counts, as a quoted local part may hold one too.
  std::size_t at = address.rfind('@');
  std::string domain = at == std::string::npos ? "" : address.substr(at + 1);
  if (domain.empty()) {
    // The zeroed buffer and the length one short of its size keep the name terminated even when
    // gethostname cuts it.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) domain = host;
  }
  // Other characters are dropped, not replaced: host "my_host" becomes "myhost". This keeps the
  // Message-ID well formed.
  std::string clean;
  for (char c : domain)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-')
      clean += c;
  return clean.empty() ? "localhost" : clean;
}

}  // namespace

// The body text stays one item even with line breaks inside; BodyText splits it later. An empty
// result makes ComposeMessage send an attachment without a text part.
std::vector<std::string> MailBody(const std::string& bodyText, const std::vector<std::string>* lines) {
  std::vector<std::string> body;
  if (!bodyText.empty()) body.push_back(bodyText);
  if (lines) body.insert(body.end(), lines->begin(), lines->end());
  return body;
}

std::vector<std::string> MailAddressList(const std::vector<std::string>& items) {
  std::vector<std::string> addresses;
  std::string current;
  bool quoted = false;
  // Ends the current address. Resetting quoted keeps an unclosed quote in one item from swallowing
  // the commas of the next.
  auto finish = [&] {
    std::string address = Trim(current);
    if (!address.empty()) addresses.push_back(address);
    current.clear();
    quoted = false;
  };
  for (const std::string& item : items) {
    for (char c : item) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
      // The quotes themselves stay in the address: the items "a, b" and "\"X, Y\" <c>" give three
      // addresses, the last being "X, Y" <c> with its quotes.
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted)
        finish();
      else
        current += c;
    }
    finish();
  }
  return addresses;
}

std::string EnvelopeAddress(const std::string& text) {
  std::string address;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) address += c;
  // The last "<" is taken, so one inside the display name does no harm. Without a ">" after it the
  // whole text is the address.
  std::size_t open = address.rfind('<');
  if (open != std::string::npos) {
    std::size_t close = address.find('>', open);
    if (close != std::string::npos) return Trim(address.substr(open + 1, close - open - 1));
  }
  return Trim(address);
}

std::string FormatMailDate(const std::tm& local, long utcOffsetSeconds) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The sign is split off first, because division and remainder of a negative number would both
  // print a minus: -12600 seconds are -210 minutes, written as "-0330".
  long offsetMinutes = utcOffsetSeconds / 60;
  char sign = offsetMinutes < 0 ? '-' : '+';
  if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
  char text[64];
  // The double remainder keeps the table index in range for any value, so a weekday of -1 reads
  // entry 6.
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[(local.tm_wday % 7 + 7) % 7],
                local.tm_mday, kMonths[(local.tm_mon % 12 + 12) % 12], local.tm_year + 1900, local.tm_hour,
                local.tm_min, local.tm_sec, sign, offsetMinutes / 60, offsetMinutes % 60);
  return text;
}

MailStamp NewMailStamp(const std::string& sender) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  MailStamp stamp;
  stamp.date = FormatMailDate(local, local.tm_gmtoff);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%llx", static_cast<unsigned long long>(now));
  std::string id = "<";
  id.append(seconds).append(".").append(RandomHex(16)).append("@").append(MessageIdDomain(sender)).append(">");
  stamp.messageId = std::move(id);
  // Twelve dashes and 24 digits make 36 characters, well within MIME's limit of 70.
  stamp.boundary = std::string(12, '-').append(RandomHex(24));
  return stamp;
}

std::string ComposeMessage(const MailContent& content, const MailStamp& stamp) {
  std::string sender = EnvelopeAddress(content.sender);
  std::string recipients;
  // MailAddressList and EnvelopeAddress have dropped control characters, so the address headers
  // need no CleanHeaderValue. The ", " between addresses gives StructuredHeader a blank to fold
  // at.
  for (const std::string& address : MailAddressList(content.recipients)) {
    if (!recipients.empty()) recipients += ", ";
    recipients += address;
  }

  std::string message;
  message += "Date: " + stamp.date + "\r\n";
  message += "Message-ID: " + stamp.messageId + "\r\n";
  message += "MIME-Version: 1.0\r\n";
  message += mime::StructuredHeader("From", std::string(kMailSenderName) + " <" + sender + ">");
  message += mime::StructuredHeader("Reply-To", sender);
  message += mime::StructuredHeader("To", recipients);
  message += mime::UnstructuredHeader("Subject", CleanHeaderValue(content.subject));

  std::string text;
  // A statement of its own, because it fills text: within one concatenation the order of
  // evaluation would not be fixed.
  std::string textHeaders = TextPart(content.body, text);
  if (!content.attachment) return message + textHeaders + "\r\n" + text;

  std::string data;
  std::string attachmentHeaders = AttachmentPart(*content.attachment, data);
  // Without body lines the message is the attached file alone.
  if (content.body.empty()) return message + attachmentHeaders + "\r\n" + data;

  // The encoded text is searched, as that is what gets sent. The attachment needs no search:
  // Base64 has no "-", and the boundary starts with dashes.
  std::string boundary = stamp.boundary;
  while (text.find(boundary) != std::string::npos) boundary += "_";
  message += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
  message += "\r\nThis is a multi-part message in MIME format.\r\n";
  // The line break in front of a boundary belongs to the boundary, not to the part.
  message += "--" + boundary + "\r\n" + textHeaders + "\r\n" + text + "\r\n";
  message += "--" + boundary + "\r\n" + attachmentHeaders + "\r\n" + data + "\r\n";
  message += "--" + boundary + "--\r\n";
  return message;
}

}  // namespace corvanta
