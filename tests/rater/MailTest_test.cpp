// The Setup tab's "&Test": the placeholder letter to a typed address, read back from a real
// SMTP server, and the SMTP settings saved only when it went out.
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "support/IniFile.h"
#include "testsupport/MailText.h"
#include "testsupport/SmtpServer.h"
#include "testsupport/TestWindow.h"

namespace corvanta::test {
namespace {

using Lines = std::vector<std::string>;

// Start-up values that differ from what SetUp types into the boxes (RecvDir is /srv/ftp/in/ here
// and /elsewhere/ there), so a stored value shows whether it came from the file or from a box. The
// failure and cancel tests also compare the whole file with this text, so its key order and line
// ends count.
constexpr const char* kSettings =
    "[FTPDirs]\nRecvDir=/srv/ftp/in/\n"
    "[SMTP]\nUserID=old-user\nHost=old.host.test\nPort=2500\nReplyTo=old@dorvel.test\n"
    "DefaultMailDomain=dorvel.test\nSenderAddress=bids@dorvel.test\n"
    "[OSTREL]\nhistorical=1\n";

// The SMTP server is declared before the window, so it already has a port when SetUp runs and is
// destroyed only after the window.
class MailTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file has to be there before Start(), which takes the window's settings from it; the
    // boxes are edited afterwards and stay unapplied until a test mail goes out.
    WriteFile(t.folder.SettingsFile(), kSettings);
    t.Start();
    // The operator edits every Setup box; only the SMTP ones take part in the test.
    t->ebxUserID->setText("");
    t->ebxHost->setText("127.0.0.1");
    t->ebxPort->setText(QString::number(server.port()));
    t->ebxReplyTo->setText("rates@dorvel.test");
    t->ebxReceiveDir->setText("/elsewhere/");
    t->ebxHistorical->setText("99");
  }

  // Clicks "&Test" and answers the input dialog with address (nullopt cancels).
  void Click(std::optional<std::string> address) {
    // The answer is set before the click because the handler runs inside click(): when Click
    // returns, both the prompt and the result box are over.
    t.dialogs->AnswerInput(address);
    // Runs once for each dialog, so a full test leaves two entries and both must be false: the
    // button stays disabled from the prompt through the result box.
    t.dialogs->WhileOpen = [this](const DialogCall&) { enabledWhileOpen.push_back(t->btnEmailTest->isEnabled()); };
    t->btnEmailTest->click();
  }

  // The four SMTP fields as the window holds them.
  Lines Fields() {
    // The port goes in as text so that all four fields compare as one list and a mismatch prints
    // them together.
    return {t->SmtpUserID, t->SmtpHost, std::to_string(t->SmtpPort), t->ReplyToText};
  }

  SmtpServer server;
  TestWindow t;
  std::vector<bool> enabledWhileOpen;
};

TEST_F(MailTestTest, SendsThePlaceholderLetterAndSavesTheSmtpSectionAlone) {
  Click("ann");

  // Stops here on another count, as the entries are read by index below: first the prompt, then
  // the result box.
  ASSERT_EQ(t.dialogs->Calls().size(), 2u);
  const DialogCall& input = t.dialogs->Calls()[0];
  EXPECT_EQ(input.kind, DialogCall::Kind::Input);
  EXPECT_EQ(input.caption, "Email Test");
  EXPECT_EQ(input.text, "Email (@dorvel.test added by default) to send to:");
  const DialogCall& box = t.dialogs->Calls()[1];
  EXPECT_EQ(box.kind, DialogCall::Kind::Message);
  EXPECT_EQ(box.caption, "Corvanta ");
  EXPECT_EQ(box.text, "Email sent...");
  EXPECT_EQ(enabledWhileOpen, (std::vector<bool>{false, false}));
  EXPECT_TRUE(t->btnEmailTest->isEnabled());

  auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].mailFrom, "bids@dorvel.test");
  EXPECT_EQ(messages[0].rcptTos, (Lines{"ann@dorvel.test"}));
  MailText mail = ParseMail(messages[0].data);
  EXPECT_EQ(mail.Header("From"), "Dorvel <bids@dorvel.test>");
  // The header carries the sender address from the settings; the address typed in the Reply-To box
  // appears only in the body's "Direct any questions" line.
  EXPECT_EQ(mail.Header("Reply-To"), "bids@dorvel.test");
  EXPECT_EQ(mail.Header("To"), "ann@dorvel.test");
  EXPECT_EQ(mail.Header("Subject"), "Confirmation - Bid Received");
  EXPECT_EQ(mail.body,
            "This is an automated mailing. You will not receive a reply if you respond directly to this message\r\n"
            "Direct any questions or comments to:  rates@dorvel.test\r\n"
            "\r\n\r\nSSA Name,\r\n\r\nBid files for: \r\n   Company Name\r\n   ID# BIDNumber\r\n\r\n"
            "have been received\r\nand written to our Database...\r\n\r\nThank you,\r\nDorvel\r\n");

  EXPECT_EQ(Fields(), (Lines{"", "127.0.0.1", std::to_string(server.port()), "rates@dorvel.test"}));
  EXPECT_EQ(t->FtpRecvDir, "/srv/ftp/in/") << "other boxes are neither applied";
  EXPECT_EQ(t->HistoricalModel, 1);
  // Reads the file anew, so these checks see what reached the disk and not what the window holds.
  const TIniFile saved(t.folder.SettingsFile());
  auto value = [&](const char* section, const char* key) { return saved.ReadString(section, key, "<none>"); };
  EXPECT_EQ(value("SMTP", "UserID"), "");
  EXPECT_EQ(value("SMTP", "Host"), "127.0.0.1");
  EXPECT_EQ(value("SMTP", "Port"), std::to_string(server.port()));
  EXPECT_EQ(value("SMTP", "ReplyTo"), "rates@dorvel.test");
  EXPECT_EQ(value("SMTP", "DefaultMailDomain"), "dorvel.test");
  EXPECT_EQ(value("SMTP", "SenderAddress"), "bids@dorvel.test");
  EXPECT_EQ(value("FTPDirs", "RecvDir"), "/srv/ftp/in/") << "nor saved";
  EXPECT_EQ(value("OSTREL", "historical"), "1");
}

TEST_F(MailTestTest, FailureShowsTheStatusAndKeepsTheSettings) {
  // Still the values from the file, as SetUp edited only boxes. One copy serves all cases, so a
  // value applied by one of them also fails those after it.
  const Lines before = Fields();
  struct Case {
    const char* what;
    std::string address, host;
    int port;
    std::string text;   // of the message box; a trailing '*' matches any rest
  };
  // The refusal names the full address, so the typed "gone" meets it only once the default domain
  // has been added.
  server.Configure(SmtpServerConfig().RefuseRecipient("gone@dorvel.test"));
  const std::vector<Case> cases = {
      {"empty address", "", "127.0.0.1", server.port(), "Error sending mail: \nNOT sent - missing input..."},
      {"empty host", "ann", "", server.port(), "Error sending mail: \nNOT sent - missing input..."},
      {"refused recipient", "gone", "127.0.0.1", server.port(),
       "Error sending mail: \n550 5.1.1 <gone@dorvel.test>: Recipient address rejected"},
      {"server down", "ann", "127.0.0.1", UnusedPort(), "Error sending mail: \n*"},
      {"line break in the address", "ann@dorvel.te\nst", "127.0.0.1", server.port(),
       "Error sending mail: \nNOT sent - control character in the address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The dialog record and the button states add up over clicks; without clearing, the second
    // case would find four calls and read the first case's box.
    t.dialogs->Clear();
    enabledWhileOpen.clear();
    t->ebxHost->setText(QString::fromStdString(c.host));
    t->ebxPort->setText(QString::number(c.port));
    Click(c.address);
    ASSERT_EQ(t.dialogs->Calls().size(), 2u);
    const DialogCall& box = t.dialogs->Calls()[1];
    EXPECT_EQ(box.caption, "Corvanta ");
    if (c.text.back() == '*') {
      // A search from the end limited to position 0 is a "starts with" test. The prefix without
      // '*' has 21 characters and the pattern 22, so the size check below asks for at least two
      // characters of error text.
      EXPECT_EQ(box.text.rfind(c.text.substr(0, c.text.size() - 1), 0), 0u) << box.text;
      EXPECT_GT(box.text.size(), c.text.size()) << "the sender's error text follows";
    } else {
      EXPECT_EQ(box.text, c.text);
    }
    EXPECT_EQ(Fields(), before);
    // Compares the whole file, so even a rewrite with the same values in another layout would
    // fail.
    EXPECT_EQ(ReadFile(t.folder.SettingsFile()), kSettings);
    EXPECT_EQ(t->ebxHost->text().toStdString(), c.host) << "the boxes keep what was typed";
    EXPECT_EQ(enabledWhileOpen, (std::vector<bool>{false, false}));
    EXPECT_TRUE(t->btnEmailTest->isEnabled());
  }
  // The refused recipient did reach the server, but no case got as far as a delivered letter.
  EXPECT_TRUE(server.Messages().empty());
}

TEST_F(MailTestTest, CancelSendsNothingAndChangesNothing) {
  const Lines before = Fields();
  Click(std::nullopt);
  ASSERT_EQ(t.dialogs->Calls().size(), 1u);
  // Sessions, not only messages: after a cancel the program does not even connect.
  EXPECT_TRUE(server.Sessions().empty());
  EXPECT_EQ(Fields(), before);
  EXPECT_EQ(ReadFile(t.folder.SettingsFile()), kSettings);
  EXPECT_TRUE(t->btnEmailTest->isEnabled());
}

// Stays outside the fixture, whose SetUp would replace the default settings with kSettings. No
// answer is prepared, and the single dialog call shows that the prompt then ends without a mail
// attempt.
TEST(MailTestDefaults, TheDefaultSettingsFileNamesTheDomainInThePrompt) {
  TestWindow t;
  t.Start();
  EXPECT_EQ(t->DefaultMailDomain, "example.com");
  EXPECT_EQ(t->SenderAddress, "bids@example.com");
  t->btnEmailTest->click();
  ASSERT_EQ(t.dialogs->Calls().size(), 1u);
  EXPECT_EQ(t.dialogs->Calls()[0].text, "Email (@example.com added by default) to send to:");
}

}  // namespace
}  // namespace corvanta::test
