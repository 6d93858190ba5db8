/*
 * Checks how raw SMTP bytes become replies and how a trace of the conversation remembers the ones
 * that matter. SmtpReplyReader takes pieces of any size through Feed and hands out finished
 * replies in order through Take. SmtpTrace is told of commands and reply data as they pass, and
 * from these works out the last meaningful reply and whether the server offers a LOGIN.
 */
#include "support/SmtpReply.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(SmtpReplyTest, ReaderJoinsPiecesIntoReplies) {
  // Three replies in one run: one of several lines, one of a single line, and a bare code ended by
  // LF without CR.
  const std::string bytes =
      "250-smtp.test\r\n250-AUTH LOGIN PLAIN\r\n250 HELP\r\n"
      "550 5.1.1 <gone@b.test>: Recipient address rejected\r\n"
      "221\n";
  // Whole, and one byte at a time: the same replies.
  for (std::size_t chunk : {bytes.size(), std::size_t{1}}) {
    SmtpReplyReader reader;
    for (std::size_t i = 0; i < bytes.size(); i += chunk) reader.Feed(std::string_view(bytes).substr(i, chunk));
    auto first = reader.Take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->code, 250);
    EXPECT_EQ(first->lines, (std::vector<std::string>{"smtp.test", "AUTH LOGIN PLAIN", "HELP"}));
    auto second = reader.Take();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Text(), "550 5.1.1 <gone@b.test>: Recipient address rejected");
    auto third = reader.Take();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->Text(), "221");
    // Once the three replies are taken, nothing may be left over.
    EXPECT_FALSE(reader.Take());
  }
}

TEST(SmtpReplyTest, IncompleteReplyIsNotTaken) {
  SmtpReplyReader reader;
  // The blank after 250 marks the last line of the reply, yet the reply is not finished until that
  // line's end has arrived.
  reader.Feed("250-first\r\n250 sec");
  EXPECT_FALSE(reader.Take());
  reader.Feed("ond\r\n");
  auto reply = reader.Take();
  ASSERT_TRUE(reply);
  // Text gives the code once and joins the lines with blanks.
  EXPECT_EQ(reply->Text(), "250 first second");
}

TEST(SmtpReplyTest, TraceKeepsTheReplyToTheLastCommandBeforeQuit) {
  SmtpTrace trace;
  trace.ReplyData("220 smtp.test ready\r\n");
  ASSERT_TRUE(trace.LastReply());
  EXPECT_EQ(trace.LastReply()->code, 220);

  trace.CommandSent("RCPT TO:<gone@b.test>\r\n");
  EXPECT_FALSE(trace.LastReply()) << "a new command has no reply yet";
  trace.ReplyData("550 refused\r\n");
  // QUIT is the exception: it does not clear the reply before it, and its own 221 is not recorded,
  // so the reason for a failure survives the goodbye.
  trace.CommandSent("QUIT\r\n");
  trace.ReplyData("221 Bye\r\n");
  ASSERT_TRUE(trace.LastReply());
  EXPECT_EQ(trace.LastReply()->Text(), "550 refused");
}

TEST(SmtpReplyTest, TraceSeesLoginInTheEhloReply) {
  struct Case {
    const char* ehloReply;
    bool login;
  };
  // LOGIN must be a whole word in a line whose first word is AUTH, in any letter case, or follow
  // as AUTH=LOGIN. XLOGIN, LOGINX and an AUTH further along the line do not count, nor does a list
  // inside a 502 refusal.
  for (const Case& c : {
           Case{"250-smtp.test\r\n250-AUTH PLAIN LOGIN\r\n250 HELP\r\n", true},
           Case{"250-smtp.test\r\n250 auth login\r\n", true},
           Case{"250-smtp.test\r\n250-AUTH=LOGIN\r\n250 HELP\r\n", true},
           Case{"250-smtp.test\r\n250-AUTH PLAIN CRAM-MD5\r\n250 HELP\r\n", false},
           Case{"250-smtp.test\r\n250-AUTH PLAIN XLOGIN LOGINX\r\n250 HELP\r\n", false},
           Case{"250-smtp.test\r\n250-X-LOGIN AUTH LOGIN\r\n250 HELP\r\n", false},
           Case{"250-smtp.test\r\n250 HELP\r\n", false},
           Case{"502-AUTH LOGIN\r\n502 refused\r\n", false},
       }) {
    SmtpTrace trace;
    trace.ReplyData("220 smtp.test\r\n");
    trace.CommandSent("EHLO host\r\n");
    trace.ReplyData(c.ehloReply);
    // What comes after EHLO does not change what EHLO offered.
    trace.CommandSent("NOOP\r\n");
    trace.ReplyData("250 OK\r\n");
    EXPECT_EQ(trace.OffersAuthLogin(), c.login) << c.ehloReply;
  }
}

}  // namespace
}  // namespace corvanta
