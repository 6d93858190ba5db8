// The cycle mails the confirmation letter for a bid whose export succeeded, and none for a bid
// whose export failed: the whole road on the core, the private MariaDB and a real SMTP server.
#include <gtest/gtest.h>

#include "testsupport/CostModelFixture.h"
#include "testsupport/ExportDb.h"
#include "testsupport/MailText.h"
#include "testsupport/MariaDb.h"
#include "testsupport/ProcessedBid.h"
#include "testsupport/SmtpServer.h"
#include "testsupport/TestCore.h"
#include "tools/SampleData.h"

namespace corvanta::test {
namespace {

using Lines = std::vector<std::string>;

class ConfirmAfterExportDb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(LoadBidServices(db));
    ASSERT_TRUE(c.StartEngine());
    c->SmtpHost = "127.0.0.1";
    c->SmtpPort = server.port();
    c->SenderAddress = "bids@dorvel.test";
    // The sample bid as the intake leaves it, with the result tables the cost-model stages
    // would have written.
    PutSampleBidInRecv(c);
    ProcessedBid processed(sample::kSampleBid);
    sample::Session session;
    std::string error;
    for (const sample::Table* t : {&processed.resH, &processed.resM, &processed.resF, &processed.ship})
      ASSERT_TRUE(sample::WriteTable(session, c->ResultsFolder, *t, error)) << error;
  }

  // The memo's lines about the mail.
  Lines MailLines() const {
    Lines mail;
    for (const std::string& line : c.memo->Lines())
      if (line.find("EMail") != std::string::npos) mail.push_back(line);
    return mail;
  }

  SmtpServer server;
  TestDatabase db;
  TestCore c;
};

TEST_F(ConfirmAfterExportDb, TheExportedBidsContactGetsTheLetter) {
  WriteOdbcSettings(c.folder.path(), db);
  c->RunCycle();
  EXPECT_EQ(QueryValue(*db.Connect(false), "select count(*) from BidHeader where local_bid='PB1001'"), "1");

  EXPECT_EQ(MailLines(), (Lines{"Sending confirmation EMail... - pb1001", "EMail sent... - pb1001"}));
  EXPECT_EQ(c.memo->Lines().back(), "EMail sent... - pb1001") << "the mail is the bid's last stage";
  auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rcptTos, (Lines{"dana.whitfield@example.com"}));
  const std::string body = ParseMail(messages[0].data).body;
  EXPECT_NE(body.find("\r\nDana Whitfield,\r\n"), std::string::npos) << body;
  EXPECT_NE(body.find("\r\n   Maplewood Outdoor Supply Inc.\r\n   ID# PB1001\r\n"), std::string::npos) << body;
}

TEST_F(ConfirmAfterExportDb, AFailedExportSendsNoLetter) {
  // No ODBC settings file: the export cannot connect.
  c->RunCycle();
  EXPECT_EQ(QueryValue(*db.Connect(false), "select count(*) from BidHeader"), "0");
  EXPECT_EQ(MailLines(), Lines{});
  EXPECT_EQ(c.memo->Lines().back(), "(Check the RAZERUZ.ini file?)") << "the export's line is the bid's last";
  EXPECT_TRUE(server.Sessions().empty());
}

}  // namespace
}  // namespace corvanta::test
