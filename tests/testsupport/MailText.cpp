/*
 * Takes mail text apart so tests can check its fields, parts and decoded content. ParseMail splits
 * a message into fields and body; MimeParts finds the boundary through Parameter and runs
 * ParseMail again on each part it cuts out. The decoders work on strings the caller picks from the
 * result.
 */
#include "testsupport/MailText.h"

#include <QByteArray>
#include <strings.h>

namespace corvanta::test {

std::string MailText::Header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
  return "";
}

int MailText::Count(const std::string& name) const {
  int count = 0;
  for (const auto& [n, v] : headers)
    if (strcasecmp(n.c_str(), name.c_str()) == 0) ++count;
  return count;
}

std::string MailText::Parameter(const std::string& header, const std::string& name) const {
  std::string value = Header(header);
  std::string key = name + "=";
  // A parameter starts after a semicolon and any blanks, so the field's main value is passed over.
  // The name must match exactly, letter case included, and stand right before its "=".
  for (std::size_t at = value.find(';'); at != std::string::npos; at = value.find(';', at + 1)) {
    std::size_t start = value.find_first_not_of(' ', at + 1);
    if (start == std::string::npos || value.compare(start, key.size(), key) != 0) continue;
    std::string rest = value.substr(start + key.size());
    // A quoted value ends at the closing quote, so it may hold a semicolon: "a;b" in quotes gives
    // a;b, where an unquoted one would stop at a.
    if (!rest.empty() && rest[0] == '"') return rest.substr(1, rest.find('"', 1) - 1);
    return rest.substr(0, rest.find(';'));
  }
  return "";
}

MailText ParseMail(const std::string& text) {
  MailText mail;
  std::size_t end = text.find("\r\n\r\n");
  // Keeps the CR LF of the last header line and leaves out the empty line, which belongs to
  // neither head nor body.
  std::string head = end == std::string::npos ? text : text.substr(0, end + 2);
  mail.body = end == std::string::npos ? "" : text.substr(end + 4);
  std::size_t pos = 0;
  while (pos < head.size()) {
    std::size_t eol = head.find("\r\n", pos);
    if (eol == std::string::npos) eol = head.size();
    std::string line = head.substr(pos, eol - pos);
    pos = eol + 2;
    // A line that starts with a blank or tab continues the field before it. The blank itself stays
    // in the value.
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !mail.headers.empty()) {
      mail.headers.back().second += line;
      continue;
    }
    std::size_t colon = line.find(':');
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    // Without a colon, substr takes the whole line as the name and the value is empty.
    mail.headers.emplace_back(line.substr(0, colon), value);
  }
  return mail;
}

std::vector<MailText> MimeParts(const MailText& multipart) {
  std::string delimiter = "--" + multipart.Parameter("Content-Type", "boundary");
  std::vector<MailText> parts;
  const std::string& body = multipart.body;
  std::size_t at = body.find(delimiter);
  while (at != std::string::npos) {
    std::size_t start = at + delimiter.size();
    // The delimiter followed by "--" closes the multipart, so what comes after it is ignored.
    if (body.compare(start, 2, "--") == 0) break;
    start += 2;  // CR LF after the delimiter
    // The CR LF before a delimiter belongs to the delimiter, so the part's body ends without it.
    std::size_t next = body.find("\r\n" + delimiter, start);
    if (next == std::string::npos) break;
    parts.push_back(ParseMail(body.substr(start, next - start)));
    // Steps over that CR LF so that at stands on the delimiter again, as the loop expects.
    at = next + 2;
  }
  return parts;
}

std::string FromBase64(const std::string& text) {
  return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// =XX escapes decoded; a lone "=" at a line end is a soft break.
std::string DecodeEscapes(const std::string& text, bool underscoreIsBlank) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && text.compare(i + 1, 2, "\r\n") == 0) {
      i += 2;
    } else if (text[i] == '=' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      // "=41" gives 4 * 16 + 1 = 65, the letter A. An "=" without two hex digits falls through and
      // is kept as it is.
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else if (underscoreIsBlank && text[i] == '_') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}
}  // namespace

std::string FromQuotedPrintable(const std::string& text) { return DecodeEscapes(text, false); }

std::string DecodeHeaderWords(const std::string& value) {
  std::string out;
  std::size_t pos = 0;
  bool lastWasWord = false;
  while (pos < value.size()) {
    std::size_t open = value.find("=?", pos);
    std::size_t q = open == std::string::npos ? open : value.find("?Q?", open);
    // The search starts after "?Q?", because its last "?" and an escape right behind it, as in
    // "?Q?=41", would otherwise look like the closing "?=".
    std::size_t close = q == std::string::npos ? q : value.find("?=", q + 3);
    if (close == std::string::npos) {
      out += value.substr(pos);
      break;
    }
    std::string between = value.substr(pos, open - pos);
    // Blanks between two encoded words are not part of the text (RFC 2047 6.2).
    if (!(lastWasWord && between.find_first_not_of(" ") == std::string::npos)) out += between;
    // In a Q-encoded word an underscore stands for a blank, so "a_b" gives "a b".
    out += DecodeEscapes(value.substr(q + 3, close - q - 3), true);
    pos = close + 2;
    lastWasWord = true;
  }
  return out;
}

}  // namespace corvanta::test
