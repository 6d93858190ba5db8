// Exports that meet a second writer on the database: a deadlock or a lock wait that the server
// answers by rolling the export's transaction back, and a connection killed under the export.
// Nothing of such an attempt is ever committed; a rolled-back one is made again afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

#include "odbc/ODBC.h"
#include "odbc/ODBCStatement.h"
#include "rater/RaterCore.h"
#include "testsupport/ExportDb.h"
#include "testsupport/MariaDb.h"
#include "testsupport/ProcessedBid.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"
#include "tools/SampleBid.h"

namespace corvanta::test {
namespace {

using Lines = std::vector<std::string>;
const std::string kBid = "pb1001";
const std::string kStamp = "2012-03-21 14:02:09";
const std::string kExported = std::to_string(sample::SampleShipments().size() + 1);
const char* const kLinkedTables[] = {"BidShipments", "BidShipZones", "BidResults", "BidCubes", "BidVolumes",
                                     "BidStatus"};

// While it lives, the export's connection waits one second for a lock instead of fifty: a data
// source of its own, whose connections start with that setting, named in the given RAZERUZ.ini.
class ShortLockWait {
 public:
  ShortLockWait(const TestDatabase& db, const std::string& settingsFile) : previous_(std::getenv("ODBCINI")) {
    const std::string source = db.Name() + "w";
    WriteFile(dir_ / "odbc.ini", db.server().DataSourceIni(source, db.Name()) +
                                     "INITSTMT = SET SESSION innodb_lock_wait_timeout = 1\n");
    ::setenv("ODBCINI", (dir_ / "odbc.ini").c_str(), 1);
    WriteFile(settingsFile, "[ODBC Parameters]\r\nDNS Name=" + source + "\r\nUser Name=" + db.User() +
                                "\r\nPassword=" + db.Password() + "\r\n");
  }
  ~ShortLockWait() { ::setenv("ODBCINI", previous_.c_str(), 1); }

 private:
  TempDir dir_;
  std::string previous_;
};

class ExportTransactionDb : public ExportDbTest {
 protected:
  void SetUp() override {
    ExportDbTest::SetUp();
    if (HasFatalFailure()) return;
    c->AppendBidStatus(kBid);
    bid.Write(c->RatedFolder, c->ResultsFolder);
    other = db.Connect(true);
    ids = QueryValue(*reader, "select connection_id()") + ", " + QueryValue(*other, "select connection_id()");
  }

  std::string Count(const std::string& table) { return Value("select count(*) from " + table); }
  // The statement that the export's connection is running on the server; "" when none.
  std::string ExportRuns() {
    return Value("select info from information_schema.processlist where db='" + db.Name() + "' and id not in (" +
                 ids + ") and info is not null");
  }
  // The bid link in a statement's where clause.
  static std::string LinkIn(const std::string& sql) {
    const auto at = sql.find("'BID");
    return at == std::string::npos ? "" : sql.substr(at + 1, 13);
  }
  // The second writer's transaction grows large, so that the server rolls back the export's
  // rather than this one when the two deadlock; it also holds a new shipment row under each
  // of the links, which the export's delete of its link's shipments must wait for. It takes
  // no gap locks, which would hold up the header of the export's next attempt.
  void HoldShipmentsOf(std::initializer_list<const char*> links) {
    ASSERT_TRUE(db.Admin("create table OtherWork (n number(10))"));
    TODBCStatement s(*other, false, false);
    ASSERT_TRUE(s.DoSQL("set session transaction isolation level read committed"));
    ASSERT_TRUE(s.DoSQL("insert into OtherWork select seq from seq_1_to_5000"));
    for (const char* link : links) {
      ASSERT_TRUE(s.DoSQL(std::string("insert into BidShipments (bid_link, market) values ('") + link + "', 'X')"));
      held.insert(link);
    }
  }
  // While the export deletes (and so waits for) the shipments of a link whose new shipment the
  // second writer holds, the second writer asks for the export's new header row: a deadlock.
  // With thenLetGo the second writer rolls back and holds nothing more.
  void DeadlockWhileDeletingShipments(std::set<std::string>& links, bool thenLetGo) {
    c.pump = [this, &links, thenLetGo] {
      const std::string running = ExportRuns();
      if (!running.starts_with("Delete from BidShipments") || !held.contains(LinkIn(running)) ||
          !links.insert(LinkIn(running)).second)
        return;
      TODBCStatement s(*other, false, false);
      s.DoSQL("update BidHeader set region='other' where bid_link='" + LinkIn(running) + "'");
      if (thenLetGo) {
        other->EndTransaction(false);
        held.clear();
      }
    };
  }
  bool MemoHas(const std::string& line) const {
    const Lines& lines = c.memo->Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  int MemoCount(const std::string& line) const {
    const Lines& lines = c.memo->Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  int LogCount(const std::string& text) const {
    const std::string log = c.DayLog();
    int n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  void ExpectNoRowWithoutHeader() {
    for (const char* table : kLinkedTables)
      EXPECT_EQ(Count(std::string(table) + " where bid_link not in (select bid_link from BidHeader)"), "0") << table;
  }

  ProcessedBid bid{kBid};
  std::unique_ptr<TODBC> other;
  std::string ids;
  std::set<std::string> held;  // the links whose new shipments the second writer holds
};

TEST_F(ExportTransactionDb, ADeadlockMakesTheExportAgainInAFreshTransaction) {
  HoldShipmentsOf({"BID0000000001"});
  std::set<std::string> deadlocked;
  DeadlockWhileDeletingShipments(deadlocked, true);
  EXPECT_TRUE(c->ConvertToSql(kBid));
  EXPECT_EQ(deadlocked, (std::set<std::string>{"BID0000000001"}));
  c.pump = nullptr;

  // The first attempt's link came from the sequence and went with its header; the second
  // attempt drew the next one and wrote the whole bid under it.
  ExpectNoRowWithoutHeader();
  EXPECT_EQ(QueryRows(*reader, "select bid_link, local_bid from BidHeader"), (Rows{{"BID0000000002", "PB1001"}}));
  EXPECT_EQ(Count("BidShipments"), kExported);
  EXPECT_EQ(Count("BidResults"), "9");
  EXPECT_EQ(Count("BidCubes"), "3");
  EXPECT_EQ(Count("BidStatus"), "1");
  EXPECT_TRUE(MemoHas("Transaction rolled back by the database"));
  EXPECT_NE(c.DayLog().find("Deadlock found when trying to get lock; try restarting transaction. State:  40001"),
            std::string::npos);
  EXPECT_EQ(LogCount("Converting to SQL... - pb1001"), 2);
  EXPECT_EQ(c.memo->Last().substr(c.memo->Last().size() - 4), "  Ok");
  EXPECT_EQ(c.BidStatusRows({"sql", "bid_link"}), (Rows{{kStamp, "BID0000000002"}}));
  EXPECT_EQ(GlobalODBC, nullptr);
}

TEST_F(ExportTransactionDb, ADeadlockAtEveryAttemptFailsTheExportAndCommitsNothing) {
  HoldShipmentsOf({"BID0000000001", "BID0000000002", "BID0000000003", "BID0000000004"});
  std::set<std::string> deadlocked;
  DeadlockWhileDeletingShipments(deadlocked, false);
  EXPECT_FALSE(c->ConvertToSql(kBid));
  c.pump = nullptr;
  EXPECT_EQ(deadlocked, (std::set<std::string>{"BID0000000001", "BID0000000002", "BID0000000003"}))
      << "three attempts";
  ASSERT_TRUE(other->EndTransaction(false));

  for (const char* table : kLinkedTables) EXPECT_EQ(Count(table), "0") << table;
  EXPECT_EQ(Count("BidHeader"), "0");
  EXPECT_EQ(MemoCount("Transaction rolled back by the database"), 3);
  EXPECT_EQ(c.memo->Last(), "NOT Converted to SQL! - pb1001");
  EXPECT_EQ(c.BidStatusRows({"sql", "bid_link"}), (Rows{{"", ""}}));
}

// MariaDB ends a lock wait after innodb_lock_wait_timeout with an error that rolls back only
// the statement (unless the server rolls back on time-outs). The export takes it as the end of
// its transaction all the same: here the cubes of a re-export would otherwise be committed
// without their changes, under a changed header.
TEST_F(ExportTransactionDb, ALockWaitThatTimesOutNeverCommitsAPartialReExport) {
  ASSERT_TRUE(c->ConvertToSql(kBid));
  {
    TODBCStatement s(*other, false, false);
    ASSERT_TRUE(s.DoSQL("update BidCubes set cube=0 where bid_link='BID0000000001'"));
  }
  std::optional<ShortLockWait> shortWait;
  shortWait.emplace(db, c.folder / "RAZERUZ.ini");
  corvanta::test::Value(bid.head, 0, "comp_name") = "Maplewood Outdoor Ltd.";
  corvanta::test::Value(bid.head, 0, "length_1") = "13.00";
  bid.Write(c->RatedFolder, c->ResultsFolder);
  EXPECT_FALSE(c->ConvertToSql(kBid));
  shortWait.reset();
  ASSERT_TRUE(other->EndTransaction(false));

  EXPECT_EQ(Value("select comp_name from BidHeader"), "Maplewood Outdoor Supply Inc.");
  EXPECT_EQ(Value("select count(*) from BidCubes where length=12"), "1");
  EXPECT_EQ(Count("BidShipments"), kExported);
  EXPECT_EQ(Count("BidStatus"), "1");
  EXPECT_NE(c.DayLog().find("Lock wait timeout exceeded; try restarting transaction. State:  HY000"),
            std::string::npos);
  EXPECT_EQ(MemoCount("Transaction rolled back by the database"), 3);
  EXPECT_EQ(c.memo->Last(), "NOT Converted to SQL! - pb1001");
  EXPECT_EQ(c.BidStatusRows({"sql"}), (Rows{{kStamp}})) << "the first export's stamp";
}

// The shipments go to the server ahead of their results. One whose lock wait times out ends
// the attempt there, like any statement that ends the transaction: the inserts behind it never
// run, and the next attempt makes the bid afresh.
TEST_F(ExportTransactionDb, AShipmentInsertWhoseLockWaitTimesOutMakesTheExportAgain) {
  // The second writer's read of an empty link's shipments for update locks the gap that the
  // first attempt's inserts would go into.
  TODBCStatement s(*other, false, false);
  ASSERT_TRUE(s.DoSQL("select count(*) from BidShipments where bid_link='BID0000000001' for update"));
  std::optional<ShortLockWait> shortWait;
  shortWait.emplace(db, c.folder / "RAZERUZ.ini");
  // Once the first attempt has given up, the second writer lets go.
  c.pump = [this] {
    if (MemoHas("Transaction rolled back by the database")) other->EndTransaction(false);
  };
  EXPECT_TRUE(c->ConvertToSql(kBid));
  c.pump = nullptr;
  shortWait.reset();

  EXPECT_NE(c.DayLog().find("Lock wait timeout exceeded; try restarting transaction. State:  HY000"),
            std::string::npos);
  EXPECT_EQ(LogCount("Converting to SQL... - pb1001"), 2) << "two attempts";
  EXPECT_EQ(c.DayLog().find("Error Adding to BidShipments"), std::string::npos);
  EXPECT_EQ(MemoCount("Transaction rolled back by the database"), 1);
  ExpectNoRowWithoutHeader();
  EXPECT_EQ(QueryRows(*reader, "select bid_link from BidHeader"), (Rows{{"BID0000000002"}}));
  EXPECT_EQ(Count("BidShipments"), kExported);
  EXPECT_EQ(Count("BidShipments where bid_link='BID0000000002'"), kExported);
  EXPECT_EQ(c.BidStatusRows({"sql", "bid_link"}), (Rows{{kStamp, "BID0000000002"}}));
}

}  // namespace
}  // namespace corvanta::test
