/*
 * Composes mails from fixed contents and checks them, first as one exact text and then piece by
 * piece after a helper has parsed them back. A message depends on its content and on a stamp of
 * date, message ID and boundary, so the constant stamp makes the output repeatable. Most tests
 * change a single part of the standard content, such as the body or the attachment. The last ones
 * check how a date is written and that fresh stamps differ.
 */
#include "support/MailMessage.h"

#include <gtest/gtest.h>

#include <set>

#include "testsupport/MailText.h"

namespace corvanta {
namespace {

using Lines = std::vector<std::string>;

const MailStamp kStamp{"Tue, 02 Jan 2024 10:11:12 +0100", "<65940f10.0123456789abcdef@dorvel.test>",
                       "------------0123456789abcdef01234567"};

// The standard content has two recipients and no attachment; a test replaces the body through the
// argument and other fields afterwards.
MailContent Content(Lines body = {"Thank you,", "Dorvel"}) {
  return MailContent{"bids@dorvel.test", {"ann@a.test", "bob@b.test"}, "Confirmation - Bid Received",
                     std::move(body), std::nullopt};
}

TEST(MailMessageTest, ComposesTheWholeMessage) {
  // The sender is given as a bare address. The composer adds the display name for From and uses
  // the address unchanged for Reply-To. Short ASCII lines go out as 7bit.
  EXPECT_EQ(ComposeMessage(Content(), kStamp),
            "Date: Tue, 02 Jan 2024 10:11:12 +0100\r\n"
            "Message-ID: <65940f10.0123456789abcdef@dorvel.test>\r\n"
            "MIME-Version: 1.0\r\n"
            "From: Dorvel <bids@dorvel.test>\r\n"
            "Reply-To: bids@dorvel.test\r\n"
            "To: ann@a.test, bob@b.test\r\n"
            "Subject: Confirmation - Bid Received\r\n"
            "Content-Type: text/plain; charset=windows-1252\r\n"
            "Content-Transfer-Encoding: 7bit\r\n"
            "\r\n"
            "Thank you,\r\n"
            "Dorvel\r\n");
}

TEST(MailMessageTest, BodyIsTheTextThenTheLines) {
  Lines lines = {"one", "", "two"};
  // An empty list and a null pointer are separate cases, and both must add nothing.
  Lines none;
  struct Case {
    std::string text;
    const Lines* lines;
    Lines body;
  };
  // An empty text adds no line of its own, but an empty item in the list stays as a blank line.
  for (const Case& c : {Case{"first", &lines, {"first", "one", "", "two"}}, Case{"", &lines, lines},
                        Case{"first", nullptr, {"first"}}, Case{"", nullptr, {}}, Case{"", &none, {}}}) {
    EXPECT_EQ(MailBody(c.text, c.lines), c.body) << c.text;
  }
}

TEST(MailMessageTest, LineBreaksInsideBodyItemsBecomeLines) {
  // CR LF counts as one break, so the three items give six lines and no blank one between "e" and
  // "f".
  test::MailText mail = test::ParseMail(ComposeMessage(Content({"a\nb", "c\rd", "e\r\nf"}), kStamp));
  EXPECT_EQ(mail.body, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
}

TEST(MailMessageTest, AddressListIsOneCommaSeparatedText) {
  struct Case {
    Lines items;
    Lines addresses;
  };
  // Items and addresses need not correspond one to one: an item may hold several addresses or
  // none. A comma inside quotes does not split. Line breaks are removed, so the "Bcc" text stays
  // part of a single address.
  for (const Case& c : {
           Case{{"ann@a.test"}, {"ann@a.test"}},
           Case{{" ann@a.test ", "", "bob@b.test,cy@c.test"}, {"ann@a.test", "bob@b.test", "cy@c.test"}},
           Case{{"\"Smith, Ann\" <ann@a.test>, bob@b.test"}, {"\"Smith, Ann\" <ann@a.test>", "bob@b.test"}},
           Case{{"ann@a.test\r\nBcc: x@y"}, {"ann@a.testBcc: x@y"}},
           Case{{" , ", "\t"}, {}},
       }) {
    EXPECT_EQ(MailAddressList(c.items), c.addresses);
  }
}

// Angle brackets win over the display name before them, and surrounding blanks and line breaks are
// dropped.
TEST(MailMessageTest, EnvelopeAddressIsTheBareAddress) {
  const std::pair<std::string, std::string> cases[] = {
      {"ann@a.test", "ann@a.test"},
      {" <ann@a.test> ", "ann@a.test"},
      {"\"Smith, Ann\" <ann@a.test>", "ann@a.test"},
      {"ann@a.test\r\n", "ann@a.test"},
      {"", ""},
  };
  for (const auto& [text, address] : cases) EXPECT_EQ(EnvelopeAddress(text), address) << text;
}

TEST(MailMessageTest, LineBreaksInHeaderTextsStartNoHeader) {
  // A text that managed to start a header of its own would add a name to this set, so comparing
  // the names shows it.
  const std::set<std::string> expected = {"Date", "Message-ID", "MIME-Version", "From", "Reply-To", "To",
                                          "Subject", "Content-Type", "Content-Transfer-Encoding"};
  // Covers each kind of line break alone, a blank line that would end the header early, and a
  // break followed by a blank, which reads as a folded line.
  const std::string hostile[] = {"x\r\nBcc: evil@x.test", "x\nBcc: evil@x.test", "x\rBcc: evil@x.test",
                                 "x\r\n\r\nforged body", "x\r\n Folded-In: 1"};
  for (const std::string& text : hostile) {
    MailContent content = Content({"real body"});
    content.subject = "Subject " + text;
    content.sender = "bids@dorvel.test" + text;
    content.recipients = {"ann@a.test" + text};
    std::string message = ComposeMessage(content, kStamp);
    test::MailText mail = test::ParseMail(message);
    std::set<std::string> names;
    for (const auto& [name, value] : mail.headers) names.insert(name);
    EXPECT_EQ(names, expected) << text;
    EXPECT_EQ(mail.body, "real body\r\n") << text;
    // Every line break of the header is a CR LF that ends a header or folds one.
    std::string head = message.substr(0, message.find("\r\n\r\n") + 2);
    // The text was cut two characters past the start of the blank line's mark, so it still ends
    // with the last header's own CR LF and that pair is checked too.
    for (std::size_t i = 0; i < head.size(); ++i) {
      if (head[i] == '\r') {
        EXPECT_EQ(head[i + 1], '\n') << text;
      }
      if (head[i] == '\n') {
        EXPECT_EQ(head[i - 1], '\r') << text;
      }
    }
  }
}

TEST(MailMessageTest, WindowsTextIsDeclaredAndEncoded) {
  // Either line would need the encoding: the first holds bytes above 127, the second is 1200
  // characters long.
  MailContent content = Content({"Re\xE7u: 12 \x80", std::string(1200, 'x')});
  content.subject = "Soumission re\xE7ue";
  test::MailText mail = test::ParseMail(ComposeMessage(content, kStamp));
  EXPECT_EQ(mail.Header("Content-Type"), "text/plain; charset=windows-1252");
  EXPECT_EQ(mail.Header("Content-Transfer-Encoding"), "quoted-printable");
  // Decoding joins the lines that the encoding had to break, so the 1200 characters must come back
  // as one line.
  EXPECT_EQ(test::FromQuotedPrintable(mail.body), "Re\xE7u: 12 \x80\r\n" + std::string(1200, 'x') + "\r\n");
  EXPECT_EQ(test::DecodeHeaderWords(mail.Header("Subject")), "Soumission re\xE7ue");

  // A line too long for SMTP needs the encoding even when it is plain ASCII.
  mail = test::ParseMail(ComposeMessage(Content({std::string(999, 'y')}), kStamp));
  // A mail line may hold 998 characters besides its CR LF, so 999 is the shortest that is too
  // long.
  EXPECT_EQ(mail.Header("Content-Transfer-Encoding"), "quoted-printable");
}

TEST(MailMessageTest, AttachmentFormsAndNames) {
  MailContent content = Content({"See the file."});
  content.attachment = MailAttachment{"r\xE9sum\xE9.txt", "data"};
  test::MailText mail = test::ParseMail(ComposeMessage(content, kStamp));
  ASSERT_EQ(mail.Header("Content-Type"), "multipart/mixed; boundary=\"" + kStamp.boundary + "\"");
  auto parts = test::MimeParts(mail);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].body, "See the file.\r\n");
  // The name holds bytes outside ASCII, so it is sent in the extended form: the character set
  // first, then each such byte as a percent code, 0xE9 as %E9.
  EXPECT_EQ(parts[1].Header("Content-Disposition"), "inline; filename*=windows-1252''r%E9sum%E9.txt");

  // A body that happens to hold the boundary gets another one.
  content.body = {"--" + kStamp.boundary};
  mail = test::ParseMail(ComposeMessage(content, kStamp));
  // Inside a multipart mail this body line would read as the start of a new part. The boundary in
  // the message can therefore differ from the stamp's, and readers must take it from Content-Type.
  EXPECT_NE(mail.Parameter("Content-Type", "boundary"), kStamp.boundary);
  parts = test::MimeParts(mail);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].body, "--" + kStamp.boundary + "\r\n");
  EXPECT_EQ(test::FromBase64(parts[1].body), "data");
}

TEST(MailMessageTest, DateIsInTheFormOfRfc5322) {
  // The fields of std::tm count years from 1900 and months from 0.
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_wday = 2;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(FormatMailDate(t, 3600), "Tue, 02 Jan 2024 09:05:07 +0100");
  EXPECT_EQ(FormatMailDate(t, 0), "Tue, 02 Jan 2024 09:05:07 +0000");
  // The offset is in seconds east of UTC and is written as hours and minutes: -19800 gives -0530,
  // and 20700 below gives +0545.
  EXPECT_EQ(FormatMailDate(t, -(5 * 3600 + 30 * 60)), "Tue, 02 Jan 2024 09:05:07 -0530");
  t.tm_mon = 11;
  // The weekday name follows this field and is not worked out from the date: 2 December 2024 was a
  // Monday, yet 0 gives "Sun".
  t.tm_wday = 0;
  EXPECT_EQ(FormatMailDate(t, 20700), "Sun, 02 Dec 2024 09:05:07 +0545");
}

TEST(MailMessageTest, EachStampIsNew) {
  MailStamp a = NewMailStamp("Dorvel <bids@dorvel.test>");
  MailStamp b = NewMailStamp("bids@dorvel.test");
  EXPECT_NE(a.messageId, b.messageId);
  EXPECT_NE(a.boundary, b.boundary);
  // "@dorvel.test>" is 13 characters. The domain is taken from the sender even when the address
  // stands in angle brackets after a name.
  EXPECT_EQ(a.messageId.substr(a.messageId.size() - 13), "@dorvel.test>");
  // A sender without '@' has no domain to offer, but the ID must still open with '<' and hold no
  // blank or line break.
  MailStamp local = NewMailStamp("nodomain");
  EXPECT_EQ(local.messageId.front(), '<');
  EXPECT_EQ(local.messageId.find_first_of(" \r\n"), std::string::npos);
}

}  // namespace
}  // namespace corvanta
