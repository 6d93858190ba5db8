#pragma once
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// One reply of an SMTP server: its three-digit code and the text of each of its lines.
struct SmtpReply {
  int code = 0;
  std::vector<std::string> lines;   // without the code, the separator and the line end

  // "code text text ...": the lines joined by blanks, as a status text shows a reply.
  std::string Text() const;
};

// Collects replies from the bytes a server sends, in whatever pieces they arrive. A reply is
// complete at a line "ddd " (or a bare "ddd"); lines "ddd-" continue it.
class SmtpReplyReader {
 public:
  void Feed(std::string_view bytes);
  // The oldest complete reply not taken yet.
  std::optional<SmtpReply> Take();

 private:
  void Line(std::string_view line);

  std::string partial_;
  SmtpReply current_;
  std::deque<SmtpReply> complete_;
};

// What the trace of a libcurl SMTP transfer shows: the reply to the last command sent and
// what the server offered in its EHLO reply. Only the verb of a command is kept.
class SmtpTrace {
 public:
  void CommandSent(std::string_view line);
  void ReplyData(std::string_view bytes);

  // The complete reply to the last command before QUIT (or the greeting), if it came.
  const std::optional<SmtpReply>& LastReply() const { return last_; }
  // True when the server's EHLO reply was positive and listed LOGIN among its AUTH mechanisms.
  bool OffersAuthLogin() const;

 private:
  SmtpReplyReader reader_;
  std::string verb_;
  std::optional<SmtpReply> last_;
  std::optional<SmtpReply> ehlo_;
};

}  // namespace corvanta
