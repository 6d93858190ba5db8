/*
 * Turns the bytes of an SMTP server into replies and sums up what a transfer's trace showed.
 * SmtpReplyReader cuts its input at line feeds, gathers the lines in current_ and queues the reply
 * once its final line is in; Take hands replies out in order of arrival. SmtpTrace files each
 * reply under the verb of the latest command, so CommandSent has to run before that command's
 * reply is fed.
 */
#include "support/SmtpReply.h"
#include "support/AsciiCase.h"

#include <cctype>

namespace corvanta {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string SmtpReply::Text() const {
  std::string text = std::to_string(code);
  for (const std::string& line : lines)
    if (!line.empty()) text += " " + line;
  return text;
}

void SmtpReplyReader::Feed(std::string_view bytes) {
  partial_.append(bytes);
  std::size_t end;
  while ((end = partial_.find('\n')) != std::string::npos) {
    std::string_view line(partial_.data(), end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The view points into partial_, so Line must copy what it keeps before the erase below moves
    // the bytes.
    Line(line);
    partial_.erase(0, end + 1);
  }
}

void SmtpReplyReader::Line(std::string_view line) {
  // "250", "250 OK" and "250-SIZE" count as coded; "2500" does not, because its fourth character
  // is no separator.
  bool coded = line.size() >= 3 && IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[2]) &&
               (line.size() == 3 || line[3] == ' ' || line[3] == '-');
  if (!coded) {
    // Not a reply line: keep its text with the reply it came in.
    current_.lines.emplace_back(line);
    return;
  }
  current_.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
  // A bare "250" or "250-" adds an empty text, which Text() later leaves out.
  current_.lines.emplace_back(line.size() > 4 ? line.substr(4) : std::string_view());
  if (line.size() == 3 || line[3] == ' ') {
    complete_.push_back(std::move(current_));
    current_ = {};
  }
}

std::optional<SmtpReply> SmtpReplyReader::Take() {
  if (complete_.empty()) return std::nullopt;
  SmtpReply reply = std::move(complete_.front());
  complete_.pop_front();
  return reply;
}

void SmtpTrace::CommandSent(std::string_view line) {
  std::size_t end = line.find_first_of(" \r\n");
  verb_ = AsciiUpper(line.substr(0, end));
  // libcurl says QUIT also right after a refusal; the refusal is what counts.
  if (verb_ != "QUIT") last_.reset();
}

void SmtpTrace::ReplyData(std::string_view bytes) {
  reader_.Feed(bytes);
  while (std::optional<SmtpReply> reply = reader_.Take()) {
    // The reply to QUIT is taken out of the reader but not stored, so last_ keeps the reply that
    // came before it.
    if (verb_ == "QUIT") continue;
    if (verb_ == "EHLO") ehlo_ = *reply;
    last_ = std::move(reply);
  }
}

bool SmtpTrace::OffersAuthLogin() const {
  if (!ehlo_ || ehlo_->code / 100 != 2) return false;
  for (const std::string& line : ehlo_->lines) {
    // "AUTH LOGIN PLAIN", or the older "AUTH=LOGIN".
    std::string words = AsciiUpper(line);
    for (char& c : words)
      if (c == '=') c = ' ';
    if (words.rfind("AUTH ", 0) != 0) continue;
    std::size_t at = 0;
    while ((at = words.find("LOGIN", at)) != std::string::npos) {
      // words starts with "AUTH ", so at is at least 5 and at - 1 is a valid index. In "AUTH
      // XLOGIN LOGIN" the hit at 6 fails here, the search resumes at 11, and the hit at 12 counts.
      bool startsWord = words[at - 1] == ' ';
      bool endsWord = at + 5 == words.size() || words[at + 5] == ' ';
      if (startsWord && endsWord) return true;
      at += 5;
    }
  }
  return false;
}

}  // namespace corvanta
