/*
 * Sends mail through SendMail and SendMailEx to a test SMTP server and judges the calls from three
 * sides: the status text handed back, the commands and messages the server recorded, and what
 * became of the attachment file. Recorded mail data goes through ParseMail, so headers and body
 * can be checked separately. The server and the temporary folder belong to the fixture, and a test
 * that loops over cases keeps adding to the same server's records. An attachment is deleted once a
 * send has been tried, whether it worked or not, but stays when there is no one to send to.
 */
#include "support/mail.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "support/MimeEncode.h"
#include "testsupport/MailText.h"
#include "testsupport/SmtpServer.h"
#include "testsupport/TempDir.h"

namespace corvanta {
namespace {

using test::ParseMail;
using test::SmtpServer;
using test::SmtpServerConfig;
using Lines = std::vector<std::string>;

const std::string kSender = "bids@dorvel.test";
const std::string kLocalhost = "127.0.0.1";

// GoogleTest builds a new fixture for each test, so the server's records start empty every time.
// Within one test they pile up, which is why loops look at back() or compare counts.
class MailTest : public ::testing::Test {
 protected:
  // SendMail with what most tests do not vary.
  std::string Send(const Lines& recipients, const std::string& user = "", const std::string& attachment = "",
                   const Lines* lines = nullptr, const std::string& bodyText = "Body") {
    // A start value that SendMail should overwrite; if it ever returned without setting a status,
    // the comparison in the test would show "unset".
    std::string status = "unset";
    SendMail(user, kLocalhost, server_.port(), kSender, recipients, nullptr, "Subject", bodyText, lines,
             attachment, status);
    return status;
  }

  test::TempDir dir_;
  SmtpServer server_;
};

TEST_F(MailTest, DeliversEnvelopeHeadersAndBodyLines) {
  Lines recipients = {"ann@a.test", "bob@b.test"};
  Lines blind = {"audit@c.test"};
  // The lone dot is the hard case: sent as it is, it would end the DATA section and cut the mail
  // off there. The empty line and the leading blanks must arrive unchanged too.
  Lines lines = {"Line two", "", ".", "..dots", "   indented"};
  std::string status;
  SendMail("", kLocalhost, server_.port(), kSender, recipients, &blind, "Confirmation - Bid Received", "First line",
           &lines, "", status);
  ASSERT_EQ(status, "Sent");

  auto messages = server_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].mailFrom, kSender);
  // Blind recipients follow the visible ones in the envelope, so this order is part of the check.
  EXPECT_EQ(messages[0].rcptTos, (Lines{"ann@a.test", "bob@b.test", "audit@c.test"}));

  test::MailText mail = ParseMail(messages[0].data);
  EXPECT_EQ(mail.Header("From"), "Dorvel <bids@dorvel.test>");
  EXPECT_EQ(mail.Count("Reply-To"), 1);
  EXPECT_EQ(mail.Header("Reply-To"), kSender);
  EXPECT_EQ(mail.Header("To"), "ann@a.test, bob@b.test");
  EXPECT_EQ(mail.Header("Subject"), "Confirmation - Bid Received");
  EXPECT_EQ(mail.Count("Bcc"), 0);
  EXPECT_EQ(messages[0].data.find("audit@c.test"), std::string::npos) << "blind copies only in the envelope";
  EXPECT_EQ(mail.Header("MIME-Version"), "1.0");
  EXPECT_EQ(mail.Header("Content-Type"), "text/plain; charset=windows-1252");
  // regex_match must cover the whole value, for example "Wed, 21 Mar 2012 14:02:09 +0100". The day
  // needs two digits, so the 5th has to appear as 05.
  EXPECT_TRUE(std::regex_match(mail.Header("Date"),
                               std::regex(R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d [+-]\d{4})")))
      << mail.Header("Date");
  // The part after the @ is the domain of kSender; the part before it may hold lowercase hex
  // digits and dots.
  EXPECT_TRUE(std::regex_match(mail.Header("Message-ID"), std::regex(R"(<[0-9a-f.]+@dorvel\.test>)")))
      << mail.Header("Message-ID");
  // Lines that start with a dot survive SMTP's dot-stuffing.
  EXPECT_EQ(mail.body, "First line\r\nLine two\r\n\r\n.\r\n..dots\r\n   indented\r\n");

  auto sessions = server_.Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  // Two visible recipients and one blind one give three RCPT commands. With an empty user there is
  // neither a NOOP nor an AUTH.
  EXPECT_EQ(sessions[0].Commands(), (Lines{"EHLO", "MAIL", "RCPT", "RCPT", "RCPT", "DATA", "QUIT"}));
  // Zero-filled, with one byte held back from gethostname, so the text stays terminated even if a
  // long name is cut.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(sessions[0].Find("EHLO")->arg, host);
}

TEST_F(MailTest, EmptyRecipientListContactsNobodyAndKeepsTheFile) {
  std::string file = dir_ / "keep.txt";
  test::WriteFile(file, "data");
  Lines blind = {"audit@c.test"};
  Lines lines = {"x"};
  std::string status;
  // A filled blind list does not make up for an empty recipient list: the call gives up before
  // connecting and leaves the file alone.
  SendMailEx("clerk", "pw", kLocalhost, server_.port(), kSender, {}, &blind, "S", "B", &lines, file, status);
  EXPECT_EQ(status, "No one to send to!");
  EXPECT_TRUE(server_.Sessions().empty());
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(MailTest, RecipientItemsWithoutAnAddressSendNothingAndKeepTheFile) {
  const std::string file = dir_ / "keep.txt";
  test::WriteFile(file, "data");
  // Blanks and a bare comma yield no address, so a list with four items counts as empty here.
  EXPECT_EQ(Send({"", "  ", " , "}, "", file), "No one to send to!");
  EXPECT_TRUE(server_.Sessions().empty());
  EXPECT_EQ(test::ReadFile(file), "data");
}

TEST_F(MailTest, PortIsTakenAsSixteenBits) {
  std::string status;
  // Adding 0x10000 leaves the low 16 bits as they were: 2525 would become 68061, which is 2525
  // again once cut to 16 bits.
  SendMail("", kLocalhost, server_.port() + 0x10000, kSender, {"ann@a.test"}, nullptr, "S", "B", nullptr, "",
           status);
  EXPECT_EQ(status, "Sent");
}

TEST_F(MailTest, LoginFollowsWhatTheServerOffers) {
  // One server setup with the login data to use, and the status and exact command sequence
  // expected from it.
  struct Case {
    const char* what;
    SmtpServerConfig config;
    std::string user, password;
    std::string status;
    Lines commands;
    bool loggedIn;
  };
  // With a user name, a NOOP follows the greeting even where no login takes place. Without one
  // there is none, as DeliversEnvelopeHeadersAndBodyLines shows.
  const Lines sent = {"EHLO", "NOOP", "AUTH", "MAIL", "RCPT", "DATA", "QUIT"};
  const Lines withoutLogin = {"EHLO", "NOOP", "MAIL", "RCPT", "DATA", "QUIT"};
  const std::vector<Case> cases = {
      {"user and empty password", SmtpServerConfig().User("clerk", "").RequireAuth(), "clerk", "", "Sent", sent, true},
      {"user and password", SmtpServerConfig().User("clerk", "pa55").RequireAuth(), "clerk", "pa55", "Sent", sent, true},
      {"no user: no login", SmtpServerConfig().RequireAuth(), "", "", "530 5.7.0 Authentication required",
       {"EHLO", "QUIT"}, false},
      {"LOGIN not offered", SmtpServerConfig().Offer({"PLAIN"}), "clerk", "", "Sent", withoutLogin, false},
      {"no AUTH at all", SmtpServerConfig().Offer({}), "clerk", "", "Sent", withoutLogin, false},
      {"old AUTH=LOGIN form", SmtpServerConfig().User("clerk", "").Offer({"PLAIN", "AUTH=LOGIN"}), "clerk",
       "", "Sent", sent, true},
      {"EHLO refused: HELO, no login", SmtpServerConfig().RefuseEhlo(), "clerk", "", "Sent",
       {"EHLO", "HELO", "NOOP", "MAIL", "RCPT", "DATA", "QUIT"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Configure(c.config);
    // Sessions from earlier cases stay in the list, so the check is for one more than before, not
    // for a fixed number.
    std::size_t before = server_.Sessions().size();
    std::string status;
    SendMailEx(c.user, c.password, kLocalhost, server_.port(), kSender, {"ann@a.test"}, nullptr, "S", "B", nullptr,
               "", status);
    EXPECT_EQ(status, c.status);
    auto sessions = server_.Sessions();
    ASSERT_EQ(sessions.size(), before + 1) << "one connection for the whole call";
    EXPECT_EQ(sessions.back().Commands(), c.commands);
    if (c.loggedIn) {
      // Find returns a pointer that is null when the command never came, hence the assertion
      // before it is used.
      const test::SmtpEvent* auth = sessions.back().Find("AUTH");
      ASSERT_NE(auth, nullptr);
      EXPECT_EQ(auth->mechanism, "LOGIN");
      EXPECT_EQ(auth->login, c.user);
      EXPECT_EQ(auth->password, c.password);
      EXPECT_TRUE(auth->accepted);
    }
  }
}

TEST_F(MailTest, FailedLoginGivesAStatusWithoutThePassword) {
  struct Case {
    const char* what;
    SmtpServerConfig config;
    std::string status;
    Lines commands;
  };
  // The two cases end differently: after a refusal the client still says QUIT, while a server that
  // hangs up leaves no connection to send it on.
  const std::vector<Case> cases = {
      {"refused", SmtpServerConfig().User("clerk", "right"), "535 5.7.8 Authentication credentials invalid",
       {"EHLO", "NOOP", "AUTH", "QUIT"}},
      {"server hangs up", SmtpServerConfig().User("clerk", "right").CloseOnAuth(),
       "Connection closed by the server during login", {"EHLO", "NOOP", "AUTH"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Configure(c.config);
    std::string file = dir_ / "report.txt";
    // Written again for each case, because the failed send before it has deleted the file.
    test::WriteFile(file, "data");
    std::string status;
    SendMailEx("clerk", "wrong-secret", kLocalhost, server_.port(), kSender, {"ann@a.test"}, nullptr, "S", "B",
               nullptr, file, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(status.find("wrong-secret"), std::string::npos);
    // AUTH LOGIN carries the password in Base64, so that form must not turn up in the status
    // either.
    EXPECT_EQ(status.find(mime::Base64("wrong-secret")), std::string::npos);
    EXPECT_EQ(server_.Sessions().back().Commands(), c.commands);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  EXPECT_TRUE(server_.Messages().empty());
}

TEST_F(MailTest, RefusedRecipientGivesTheServersReplyAndSendsNothing) {
  server_.Configure(SmtpServerConfig().RefuseRecipient("gone@b.test"));
  Lines blind = {"gone@b.test"};
  struct Case {
    Lines to;
    const Lines* bcc;
  };
  // The same refusal is tried through the visible list and through the blind one. The second case
  // stores a pointer to blind, which therefore has to outlive the loop.
  for (const Case& c : {Case{{"ann@a.test", "gone@b.test"}, nullptr}, Case{{"ann@a.test"}, &blind}}) {
    std::string file = dir_ / "report.txt";
    test::WriteFile(file, "data");
    std::string status;
    SendMail("", kLocalhost, server_.port(), kSender, c.to, c.bcc, "S", "B", nullptr, file, status);
    EXPECT_EQ(status, "550 5.1.1 <gone@b.test>: Recipient address rejected");
    EXPECT_FALSE(std::filesystem::exists(file)) << "the attachment goes, sent or not";
  }
  EXPECT_TRUE(server_.Messages().empty());
}

TEST_F(MailTest, ServerThatIsNotThereGivesAStatusText) {
  int port = test::UnusedPort();
  // Runs once without a login and once with one, since both must report a failed connection in a
  // usable way.
  for (std::string user : {"", "clerk"}) {
    SCOPED_TRACE("user '" + user + "'");
    std::string file = dir_ / "report.txt";
    test::WriteFile(file, "data");
    std::string status;
    SendMail(user, kLocalhost, port, kSender, {"ann@a.test"}, nullptr, "S", "B", nullptr, file, status);
    EXPECT_NE(status, "Sent");
    // The wording is left open; it is enough that the text mentions connecting. The status is
    // printed if it does not.
    EXPECT_NE(status.find("connect"), std::string::npos) << status;
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST_F(MailTest, AttachmentIsNamedAfterTheFileAndDeleted) {
  // The explicit length is needed because a string built from the bare literal would stop at the
  // first NUL. NUL, CR LF, a lone LF and bytes above 0x7F together show that the file travels as
  // binary data.
  const std::string content("Bid\0total\r\n\xE9t\xE9\n", 16);
  Lines lines = {"See the file."};
  struct Case {
    const char* what;
    std::string bodyText;
    const Lines* lines;
    bool multipart;
  };
  // A multipart mail is expected as soon as there is body text or a list of lines. With neither,
  // the file itself is the content of a single-part mail.
  for (const Case& c : {Case{"no body lines: the file alone", "", nullptr, false},
                        Case{"body lines", "", &lines, true}, Case{"body text only", "Text", nullptr, true}}) {
    SCOPED_TRACE(c.what);
    // The folder has a blank in its name too, so the checks below show that just the last path
    // component reaches the headers, with its blank kept by the quotes.
    std::string file = dir_ / "Out Box/Bid Report.txt";
    test::WriteFile(file, content);
    ASSERT_EQ(Send({"ann@a.test"}, "", file, c.lines, c.bodyText), "Sent");
    EXPECT_FALSE(std::filesystem::exists(file));

    test::MailText mail = ParseMail(server_.Messages().back().data);
    // Starts as the whole mail, which is right for the single-part case, and is replaced by the
    // second part for multipart mail. The checks after the branch then serve both shapes.
    test::MailText attached = mail;
    if (c.multipart) {
      // rfind with position 0 can match at the start alone, so this tests for a prefix; the
      // boundary text after it may vary.
      ASSERT_EQ(mail.Header("Content-Type").rfind("multipart/mixed; boundary=", 0), 0u) << mail.Header("Content-Type");
      auto parts = test::MimeParts(mail);
      ASSERT_EQ(parts.size(), 2u);
      EXPECT_EQ(parts[0].Header("Content-Type"), "text/plain; charset=windows-1252");
      EXPECT_EQ(parts[0].body, c.lines ? "See the file.\r\n" : "Text\r\n");
      attached = parts[1];
    }
    EXPECT_EQ(attached.Header("Content-Type"), "application/octet-stream; name=\"Bid Report.txt\"");
    EXPECT_EQ(attached.Header("Content-Disposition"), "inline; filename=\"Bid Report.txt\"");
    EXPECT_EQ(attached.Header("Content-Transfer-Encoding"), "base64");
    EXPECT_EQ(test::FromBase64(attached.body), content);
  }
}

TEST_F(MailTest, MissingAttachmentFileIsReportedWithoutConnecting) {
  std::string file = dir_ / "none.txt";
  // The file is read before any connection is made, so the server sees no session at all.
  EXPECT_EQ(Send({"ann@a.test"}, "", file), "Cannot read the attachment file " + file);
  EXPECT_TRUE(server_.Sessions().empty());
}

TEST_F(MailTest, LineBreaksInTextsAddNoHeaderAndNoRecipient) {
  std::string status;
  // Written out raw, the second address would become a RCPT command of its own. The line break at
  // the end of the first address is harmless and gets trimmed, as the second send proves.
  SendMail("", kLocalhost, server_.port(), kSender, {"ann@a.test\r\n", "bob@b.test\nRCPT TO:evil@x.test"}, nullptr,
           "Hello\r\nBcc: evil@x.test\r\nX-Injected: 1\r\n\r\nforged body", "", nullptr, "", status);
  // The broken second address stays one address, refused as such: no RCPT for evil@x.test.
  EXPECT_EQ(status.rfind("501 ", 0), 0u) << status;
  auto sessions = server_.Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  for (const test::SmtpEvent& e : sessions[0].events) EXPECT_NE(e.arg, "evil@x.test");

  // The same subject again, now with an acceptable recipient, so that a mail really goes out and
  // its headers can be examined.
  SendMail("", kLocalhost, server_.port(), kSender, {"ann@a.test\r\n"}, nullptr,
           "Hello\r\nBcc: evil@x.test\r\nX-Injected: 1\r\n\r\nforged body", "", nullptr, "", status);
  ASSERT_EQ(status, "Sent");
  auto messages = server_.Messages();
  // Exactly one message also proves that the first, refused send delivered nothing.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rcptTos, (Lines{"ann@a.test"}));
  test::MailText mail = ParseMail(messages[0].data);
  EXPECT_EQ(mail.Count("Bcc"), 0);
  EXPECT_EQ(mail.Count("X-Injected"), 0);
  // The blank line inside the subject would end the headers if it got through, and "forged body"
  // would then show up here.
  EXPECT_EQ(mail.body, "");
}

}  // namespace
}  // namespace corvanta
