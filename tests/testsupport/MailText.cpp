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
  for (std::size_t at = value.find(';'); at != std::string::npos; at = value.find(';', at + 1)) {
    std::size_t start = value.find_first_not_of(' ', at + 1);
    if (start == std::string::npos || value.compare(start, key.size(), key) != 0) continue;
    std::string rest = value.substr(start + key.size());
    if (!rest.empty() && rest[0] == '"') return rest.substr(1, rest.find('"', 1) - 1);
    return rest.substr(0, rest.find(';'));
  }
  return "";
}

MailText ParseMail(const std::string& text) {
  MailText mail;
  std::size_t end = text.find("\r\n\r\n");
  std::string head = end == std::string::npos ? text : text.substr(0, end + 2);
  mail.body = end == std::string::npos ? "" : text.substr(end + 4);
  std::size_t pos = 0;
  while (pos < head.size()) {
    std::size_t eol = head.find("\r\n", pos);
    if (eol == std::string::npos) eol = head.size();
    std::string line = head.substr(pos, eol - pos);
    pos = eol + 2;
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !mail.headers.empty()) {
      mail.headers.back().second += line;
      continue;
    }
    std::size_t colon = line.find(':');
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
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
    if (body.compare(start, 2, "--") == 0) break;
    start += 2;  // CR LF after the delimiter
    std::size_t next = body.find("\r\n" + delimiter, start);
    if (next == std::string::npos) break;
    parts.push_back(ParseMail(body.substr(start, next - start)));
    at = next + 2;
  }
  return parts;
}

std::string FromBase64(const std::string& text) {
  return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
}

}  // namespace corvanta::test
