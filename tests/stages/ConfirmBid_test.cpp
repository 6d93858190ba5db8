// The confirmation stage: the letter to the contact of the bid's rated header, read back from
// a real SMTP server, and the status lines that each outcome leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "stages/BidTables.h"
#include "support/CodeBase.h"
#include "testsupport/MailText.h"
#include "testsupport/SmtpServer.h"
#include "testsupport/TestCore.h"
#include "tools/SampleBid.h"
#include "tools/TableWriter.h"

namespace corvanta::test {
namespace {

using Lines = std::vector<std::string>;
// The table files and the status lines use this lower-case name. The ID# line of the letter has
// PB1001, so the two spellings are not interchangeable in the expectations below.
const std::string kBid = "pb1001";
// The whole body, compared byte for byte: 15 lines, each ended by CR LF, with two blanks after
// "to:" and one blank left at the end of "Bid files for: ". A change to a single blank in the
// letter fails the first test.
const std::string kLetter =
    "This is an automated mailing. You will not receive a reply if you respond directly to this message\r\n"
    "Direct any questions or comments to:  rates@dorvel.test\r\n"
    "\r\n\r\nDana Whitfield,\r\n\r\nBid files for: \r\n   Maplewood Outdoor Supply Inc.\r\n   ID# PB1001\r\n\r\n"
    "have been received\r\nand written to our Database...\r\n\r\nThank you,\r\nDorvel\r\n";

class ConfirmBidTest : public ::testing::Test {
 protected:
  // Sets the mail settings only. No header is written here, so each test decides through WriteHead
  // what the rated folder holds. The port is the one the server member is already using, as
  // members are constructed before SetUp runs.
  void SetUp() override {
    w->SmtpHost = "127.0.0.1";
    w->SmtpPort = server.port();
    w->SmtpUserID = "";
    // This differs from the sender's address so that a test can tell the two apart: this text
    // belongs in the letter's second line, while the Reply-To header carries SenderAddress.
    w->ReplyToText = "rates@dorvel.test";
    w->SenderAddress = "bids@dorvel.test";
    w->DefaultMailDomain = "dorvel.test";
  }

  // Writes the sample bid's header into the rated folder, with its ssa_email set to address, or
  // without that field when address is null.
  void WriteHead(const char* address) {
    sample::Table head = sample::HeadTable(kBid);
    auto& fields = head.def.fields;
    auto at = std::find_if(fields.begin(), fields.end(), [](const sample::FieldDef& f) { return f.name == bidtables::head::ssa_email; });
    ASSERT_NE(at, fields.end());
    // The position is taken before the erase below, which makes the iterator unusable. The same
    // number serves the field list and the row, because values are matched to fields by position.
    const auto index = at - fields.begin();
    if (address) {
      head.rows[0][index] = address;
    } else {
      // Field and value have to go together. If only the definition went, each later value in the
      // row would slide under the wrong field.
      fields.erase(at);
      head.rows[0].erase(head.rows[0].begin() + index);
    }
    sample::Session session;
    std::string error;
    ASSERT_TRUE(sample::WriteTable(session, w->RatedFolder, head, error)) << error;
  }

  // The memo's lines since the last Mark().
  Lines StageLines() {
    const Lines& lines = w.memo->Lines();
    // The min keeps the start inside the list: if the memo holds fewer lines than at the last
    // Mark(), the result is empty instead of a range that starts past the end.
    return Lines(lines.begin() + std::min(mark, lines.size()), lines.end());
  }
  void Mark() { mark = w.memo->Lines().size(); }

  // Zero until the first Mark(), so a test that does not call it gets the whole memo from
  // StageLines().
  std::size_t mark = 0;

  // Declared before the core, so it is destroyed after it and the port stays served for as long as
  // the core exists.
  SmtpServer server;
  TestCore w;
};

TEST_F(ConfirmBidTest, MailsTheLetterToTheHeadersContact) {
  WriteHead("dana.whitfield@example.com");
  w->ConfirmBid(kBid);
  EXPECT_EQ(StageLines(), (Lines{"Sending confirmation EMail... - pb1001", "EMail sent... - pb1001"}));
  const std::string log = w.DayLog();
  // This compares positions to prove the order. A missing second line would give npos, the largest
  // value, and still satisfy the comparison, so the next check asks for that line by itself.
  EXPECT_LT(log.find(" - Sending confirmation EMail... - pb1001\r\n"), log.find(" - EMail sent... - pb1001\r\n"));
  EXPECT_NE(log.find(" - EMail sent... - pb1001\r\n"), std::string::npos);

  auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].mailFrom, "bids@dorvel.test");
  EXPECT_EQ(messages[0].rcptTos, (Lines{"dana.whitfield@example.com"})) << "one recipient, no blind copies";
  MailText mail = ParseMail(messages[0].data);
  EXPECT_EQ(mail.Header("From"), "Dorvel <bids@dorvel.test>");
  EXPECT_EQ(mail.Count("Reply-To"), 1);
  EXPECT_EQ(mail.Header("Reply-To"), "bids@dorvel.test");
  EXPECT_EQ(mail.Header("To"), "dana.whitfield@example.com");
  EXPECT_EQ(mail.Header("Subject"), "Confirmation - Bid Received");
  EXPECT_EQ(mail.Count("Bcc"), 0);
  EXPECT_EQ(mail.Header("Content-Type"), "text/plain; charset=windows-1252") << "no attachment";
  EXPECT_EQ(mail.body, kLetter);
  EXPECT_TRUE(w.dialogs->Calls().empty());
}

TEST_F(ConfirmBidTest, AddressWithoutAtSignIsTrimmedAndGetsTheDefaultDomain) {
  WriteHead("  dana");
  w->ReplyToText = "";
  w->ConfirmBid(kBid);
  auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rcptTos, (Lines{"dana@dorvel.test"}));
  // Without a reply-to text the letter has 14 lines, the second the first empty one.
  std::string body = ParseMail(messages[0].data).body;
  // The 15 lines of the full letter less the reply-to line. Each line, the last one too, ends in a
  // line feed, so counting line feeds counts lines.
  EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 14);
  EXPECT_EQ(body.rfind("This is an automated mailing. You will not receive a reply if you respond directly to this "
                       "message\r\n\r\n\r\nDana Whitfield,\r\n", 0),
            0u)
      << body;
}

// Three ways of having no address lead to one status line. It comes without the "Sending" line
// before it, which is how this outcome differs from a sending that failed.
TEST_F(ConfirmBidTest, NoAddressSendsNothingAndSaysSoSilently) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
  };
  const std::vector<Case> cases = {
      {"no header table", [] {}},
      {"no ssa_email field", [this] { WriteHead(nullptr); }},
      {"empty address", [this] { WriteHead(""); }},
  };
  Lines reports;
  // Collects the session's error reports, so the test can show both that the stage causes none and
  // that a later wrong field name is reported again.
  code4setErrorCallback(w->DbfSession, [&](const std::string& message) { reports.push_back(message); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an empty folder, so no header table of an earlier case can be found.
    std::filesystem::remove_all(w->RatedFolder);
    std::filesystem::create_directories(w->RatedFolder);
    c.prepare();
    Mark();
    w->ConfirmBid(kBid);
    // Two blanks stand between the colon and the dash.
    EXPECT_EQ(StageLines(), (Lines{"EMail NOT sent:  - pb1001"}));
  }
  EXPECT_TRUE(server.Sessions().empty());
  EXPECT_EQ(reports, Lines{}) << "the missing field is not reported";
  // The report of unknown field names is on again after the stage.
  const Data4 head = TRaterCore::OpenTable(w->DbfSession, bidtables::BidFile(w->RatedFolder, kBid, bidtables::kHead), "");
  ASSERT_NE(head, 0u);
  EXPECT_EQ(d4fieldNumber(head, "no_such_field"), 0);
  d4close(head);
  EXPECT_EQ(reports.size(), 1u);
}

// Here an address exists, so the stage gets as far as its "Sending" line, and the second line
// carries the reason for the failure.
TEST_F(ConfirmBidTest, FailedSendingGivesTheStatusAfterTheSendingLine) {
  WriteHead("dana.whitfield@example.com");
  // Stays in force for all three cases, but only the second one reaches the server and meets it.
  server.Configure(SmtpServerConfig().RefuseRecipient("dana.whitfield@example.com"));
  struct Case {
    const char* what;
    std::string host;
    int port;
    std::string last;   // a trailing '*' matches any rest
  };
  const std::vector<Case> cases = {
      {"empty host", "", server.port(), "EMail NOT sent: NOT sent - missing input... - pb1001"},
      {"refused recipient", "127.0.0.1", server.port(),
       "EMail NOT sent: 550 5.1.1 <dana.whitfield@example.com>: Recipient address rejected - pb1001"},
      {"server down", "127.0.0.1", UnusedPort(), "EMail NOT sent: *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w->SmtpHost = c.host;
    w->SmtpPort = c.port;
    Mark();
    w->ConfirmBid(kBid);
    Lines lines = StageLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Sending confirmation EMail... - pb1001");
    if (c.last.back() == '*') {
      EXPECT_EQ(lines[1].rfind(c.last.substr(0, c.last.size() - 1), 0), 0u) << lines[1];
      // The expected text still counts its '*', so the reason needs at least two characters: 16
      // for "EMail NOT sent: ", 9 for " - pb1001", and a total above 17 + 9 = 26.
      EXPECT_GT(lines[1].size(), c.last.size() + std::string(" - pb1001").size()) << "the error's text is there";
      EXPECT_EQ(lines[1].substr(lines[1].size() - 9), " - pb1001");
    } else {
      EXPECT_EQ(lines[1], c.last);
    }
  }
  EXPECT_TRUE(server.Messages().empty());
}

// Covers line breaks, a tab, the delete character and an escape, in full addresses and in one that
// still needs its domain. Unlike a missing address, these are refused after the "Sending" line.
TEST_F(ConfirmBidTest, AnAddressHoldingAControlCharacterIsNotSent) {
  // Dropping the character would send to another address than the one the header names.
  const char* addresses[] = {"dana.whitfield@exam\r\nple.com", "dana@example.com\n<evil@x.test>",
                             "dana.whit\tfield@example.com", "dana@example.com\x7f", "  dana\x1b[0m "};
  for (const char* address : addresses) {
    SCOPED_TRACE(address);
    WriteHead(address);
    Mark();
    w->ConfirmBid(kBid);
    EXPECT_EQ(StageLines(), (Lines{"Sending confirmation EMail... - pb1001",
                                   "EMail NOT sent: NOT sent - control character in the address - pb1001"}));
  }
  const std::string log = w.DayLog();
  EXPECT_NE(log.find(" - EMail NOT sent: NOT sent - control character in the address - pb1001\r\n"), std::string::npos);
  EXPECT_TRUE(server.Sessions().empty()) << "the server is not even contacted";
}

}  // namespace
}  // namespace corvanta::test
