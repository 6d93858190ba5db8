#pragma once
#include <string>
#include <utility>
#include <vector>

namespace corvanta::test {

// A message (or MIME part) split into its unfolded header fields and its body.
struct MailText {
  std::vector<std::pair<std::string, std::string>> headers;   // name, value without the blank after the colon
  std::string body;

  // The value of the first field of that name (letter case ignored), "" when there is none.
  std::string Header(const std::string& name) const;
  int Count(const std::string& name) const;
  // The value of a parameter of a field: boundary of Content-Type, filename of Content-Disposition.
  std::string Parameter(const std::string& header, const std::string& name) const;
};

// Splits text at its first empty line; header lines are unfolded (the CR LF before a blank dropped).
MailText ParseMail(const std::string& text);
// The parts of a multipart body.
std::vector<MailText> MimeParts(const MailText& multipart);
// Base64 decoded; line breaks ignored.
std::string FromBase64(const std::string& text);
// Quoted-printable decoded: soft breaks removed, =XX turned back into bytes.
std::string FromQuotedPrintable(const std::string& text);
// An unfolded header value with its RFC 2047 Q-encoded words decoded (blanks between words dropped).
std::string DecodeHeaderWords(const std::string& value);

}  // namespace corvanta::test
