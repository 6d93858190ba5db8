// The whole road of a bid through the real program, checked from outside: intake to the
// confirmation mail, then a re-export trigger, then the bid run again from its rated tables.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>

#include "support/IniFile.h"
#include "testsupport/ExportDb.h"
#include "testsupport/MailText.h"
#include "testsupport/Python.h"
#include "testsupport/QtApp.h"
#include "testsupport/SmtpServer.h"
#include "testsupport/TempProgramFolder.h"
#include "tools/SampleData.h"

namespace corvanta::test {
namespace {

const std::string& kBid = sample::kSampleBid;

// Every table given, read by dbfread: {path: [{field: value, ...}, ...]}, names in lower case.
constexpr const char* kDumpTables = R"(import json, sys, dbfread
out = {}
for path in sys.argv[1:]:
    try:
        out[path] = [dict(r) for r in dbfread.DBF(path, lowernames=True, encoding="cp1252")]
    except Exception as e:
        out[path] = "%s: %s" % (type(e).__name__, e)
print(json.dumps(out, default=str))
)";

using Table = std::vector<QJsonObject>;

std::map<std::string, Table> ReadTables(const std::vector<std::string>& paths) {
  int status = -1;
  const std::string out = RunPython(kDumpTables, paths, status);
  EXPECT_EQ(status, 0) << "dbfread could not read the tables";
  std::map<std::string, Table> tables;
  const QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  for (const std::string& path : paths) {
    const QJsonValue value = all.value(QString::fromStdString(path));
    EXPECT_TRUE(value.isArray()) << path << ": " << value.toString().toStdString();
    Table& rows = tables[path];
    for (const QJsonValue row : value.toArray()) rows.push_back(row.toObject());
  }
  return tables;
}

double Sum(const Table& table, const char* field) {
  double sum = 0;
  for (const QJsonObject& row : table) sum += row.value(field).toDouble();
  return sum;
}

// The texts of the day log's lines (after the stamp and " - "), in order.
std::vector<std::string> LogTexts(const std::string& log) {
  std::vector<std::string> texts;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    const std::size_t dash = line.find(" - ");
    texts.push_back(dash == std::string::npos ? line : line.substr(dash + 3));
    start = end + 2;
  }
  return texts;
}

int CountOf(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

// The built program on a program folder of its own, with the sample data and the sample
// bid's intake pairs, the stand-in cost model, the database's login and the mail server.
class Road {
 public:
  Road(const TestDatabase& db, int smtpPort) : folder_(/*withExecutable=*/true) {
    std::string error;
    EXPECT_TRUE(sample::MakeDataFolder(folder_.DataFolder(), error)) << error;
    EXPECT_TRUE(sample::MakeSampleBid(tmp_ / "sample", error)) << error;
    std::filesystem::create_directories(folder_ / "ftp");
    for (const auto& pair : std::filesystem::directory_iterator(tmp_ / "sample/intake"))
      CopyFileTo(pair.path().string(), folder_ / ("ftp/" + pair.path().filename().string()));

    const std::string costModel = TempProgramFolder::BuildProgramFolder() + "/ot2tulix";
    if (!std::filesystem::exists(folder_ / "ot2tulix")) CopyFileTo(costModel, folder_ / "ot2tulix");
    TIniFile settings(folder_.SettingsFile());
    settings.WriteString("FTPDirs", "RecvDir", folder_ / "ftp/");
    settings.WriteString("SMTP", "Host", "127.0.0.1");
    settings.WriteInteger("SMTP", "Port", smtpPort);
    settings.WriteString("OSTREL", "program", folder_ / "ot2tulix");
    EXPECT_TRUE(settings.UpdateFile());

    WriteOdbcSettings(folder_.path(), db);
    ::chmod((folder_ / "RAZERUZ.ini").c_str(), 0600);
  }

  const TempProgramFolder& folder() const { return folder_; }
  std::string Rated(const std::string& suffix) const { return folder_ / ("Rated/" + kBid + suffix); }
  std::string Results(const std::string& suffix) const { return folder_ / ("BidResults/" + kBid + suffix); }

  // The only day log of the folder, or "" while there is none.
  std::string DayLog() const {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder_ / "log", ec)) return ReadFile(e.path().string());
    return "";
  }

  // Runs the program offscreen (its one-instance lock in a folder of its own) until `done`
  // holds, then ends it with SIGTERM; false when `done` never held within the time.
  bool RunUntil(const std::function<bool()>& done, int seconds) {
    QProcess program;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", QString::fromStdString(tmp_.path()));
    // The export unloads the driver manager, which keeps a few blocks for good; unloaded, it
    // cannot be named by the leak suppressions.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QString::fromStdString(folder_ / "corvanta"), {});
    EXPECT_TRUE(program.waitForStarted(10000));
    bool held = false;
    for (int waited = 0; waited < seconds * 1000 && program.state() == QProcess::Running; waited += 100) {
      if ((held = done())) break;
      ProcessEventsFor(100);
    }
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    return held;
  }

 private:
  TempProgramFolder folder_;
  TempDir tmp_;
};

bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

std::string Count(TODBC& odbc, const std::string& table, const std::string& link) {
  return QueryValue(odbc, "select count(*) from " + table + " where bid_link = '" + link + "'");
}

double DbSum(TODBC& odbc, const std::string& table, const std::string& column, const std::string& where) {
  const std::string v = QueryValue(odbc, "select coalesce(sum(" + column + "), 0) from " + table + " where " + where);
  return v.empty() ? -1 : std::stod(v);
}

// The stage lines of one bid's cycle, each stage's start line followed by its "Ok" before
// the next stage starts; the mail's two lines last. Empty when they all stand so.
std::string StageLinesInOrder(const std::vector<std::string>& texts) {
  const std::vector<std::string> stages = {"Expanding...", "Rating...", "Move to 'Rated'...", "'Ostrel'ing...",
                                           "Post-Processing...", "Grouping...", "Converting to SQL..."};
  std::size_t at = 0;
  auto find = [&](const std::string& text) {
    while (at < texts.size() && texts[at] != text) ++at;
    return at < texts.size();
  };
  for (std::size_t i = 0; i < stages.size(); ++i) {
    if (!find(stages[i] + " - " + kBid)) return "no line " + stages[i];
    const std::string next = i + 1 < stages.size() ? stages[i + 1] + " - " + kBid : "";
    std::size_t ok = at;
    while (ok < texts.size() && texts[ok] != "Ok" && texts[ok] != next) ++ok;
    if (ok == texts.size() || texts[ok] != "Ok") return "no Ok after " + stages[i];
  }
  if (!find("Sending confirmation EMail... - " + kBid)) return "no sending line";
  if (at + 1 >= texts.size() || texts[at + 1] != "EMail sent... - " + kBid) return "no sent line after sending";
  return "";
}

// No status line of a failed stage.
std::vector<std::string> FailureLines(const std::vector<std::string>& texts) {
  std::vector<std::string> failures;
  for (const std::string& t : texts)
    if (t.rfind("NOT ", 0) == 0 || t.rfind("ERROR", 0) == 0 || t.rfind("Error ", 0) == 0 || Contains(t, " NOT ") ||
        Contains(t, "Too many Errors"))
      failures.push_back(t);
  return failures;
}

TEST(WholeRoad, ABidGoesFromIntakeToTheDatabaseAndTheMailAndATriggerExportsItAgain) {
  EnsureQtApp();
  TestDatabase db;
  ASSERT_TRUE(db.ok());
  ASSERT_TRUE(LoadBidServices(db));
  SmtpServer smtp;
  Road road(db, smtp.port());
  if (::testing::Test::HasFatalFailure()) return;

  const std::string sent = "EMail sent... - " + kBid;
  ASSERT_TRUE(road.RunUntil([&] { return Contains(road.DayLog(), sent) || Contains(road.DayLog(), "EMail NOT sent"); },
                            240))
      << road.DayLog();

  // The day log: every stage in order, none failed, and the Close rule's last line.
  const std::vector<std::string> texts = LogTexts(road.DayLog());
  EXPECT_EQ(StageLinesInOrder(texts), "") << road.DayLog();
  EXPECT_EQ(FailureLines(texts), std::vector<std::string>{}) << road.DayLog();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "End Log");

  // The local tables, read by another program.
  const std::string status = road.folder().DataFolder() + "/BidStatus.dbf";
  auto tables = ReadTables({status, road.Rated("Head.dbf"), road.Rated("Tail.dbf"), road.Results("Ship.dbf"),
                            road.Results("ResH.dbf"), road.Results("ResM.dbf"), road.Results("ResF.dbf")});
  ASSERT_EQ(tables[status].size(), 1u);
  const QJsonObject row = tables[status][0];
  EXPECT_EQ(row.value("local_bid").toString().toStdString(), "PB1001");
  const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  for (const char* field : {"receive", "expand", "rate", "move", "ot", "post", "group", "sql"})
    EXPECT_TRUE(std::regex_match(row.value(field).toString().toStdString(), stamp)) << field;
  const std::string link = row.value("bid_link").toString().toStdString();
  ASSERT_TRUE(std::regex_match(link, std::regex(R"(BID\d{10})"))) << link;

  const Table& head = tables[road.Rated("Head.dbf")];
  const Table& tail = tables[road.Rated("Tail.dbf")];
  ASSERT_EQ(head.size(), 1u);
  ASSERT_FALSE(tail.empty());
  std::size_t exported = 0;
  for (const QJsonObject& t : tail) {
    if (!(t.value("auto_gen").toBool() && t.value("zone").toInt() == 0)) ++exported;
    EXPECT_TRUE(t.contains("tot_charge"));
  }
  for (const char* res : {"ResH.dbf", "ResM.dbf", "ResF.dbf"}) EXPECT_FALSE(tables[road.Results(res)].empty()) << res;
  EXPECT_FALSE(tables[road.Results("Ship.dbf")].empty());

  // The database: every table the export writes holds the bid's rows under the one link.
  // BidVolumes stays empty on MariaDB, where its column "primary" is a reserved word.
  auto odbc = db.Connect(false);
  ASSERT_TRUE(odbc);
  const std::string localBid = head[0].value("local_bid").toString().toStdString();
  EXPECT_EQ(QueryRows(*odbc, "select bid_link from BidHeader where local_bid = '" + localBid + "'"),
            Rows{{link}});
  EXPECT_EQ(Count(*odbc, "BidShipments", link), std::to_string(exported));
  EXPECT_NEAR(DbSum(*odbc, "BidShipments", "tot_charge", "bid_link = '" + link + "'"), Sum(tail, "tot_charge"), 0.01);
  EXPECT_NE(Count(*odbc, "BidCubes", link), "0");
  EXPECT_NEAR(DbSum(*odbc, "BidShipZones", "tot_ship", "bid_link = '" + link + "'"),
              Sum(tables[road.Results("Ship.dbf")], "tot_ship"), 0.01);
  for (const auto& [res, hmf] : {std::pair{"ResH.dbf", "H"}, {"ResM.dbf", "M"}, {"ResF.dbf", "F"}}) {
    const std::string where = "bid_link = '" + link + "' and HMF = '" + hmf + "'";
    EXPECT_NE(QueryValue(*odbc, "select count(*) from BidResults where " + where), "0") << hmf;
    EXPECT_NEAR(DbSum(*odbc, "BidResults", "volume", where), Sum(tables[road.Results(res)], "volume"), 0.01) << hmf;
  }
  EXPECT_EQ(Count(*odbc, "BidStatus", link), "1");
  const std::string shipments = Count(*odbc, "BidShipments", link);
  const std::string shipZones = Count(*odbc, "BidShipZones", link);
  const std::string results = QueryValue(*odbc, "select count(*) from BidResults where bid_link = '" + link + "'");

  // The letter, to the header's contact.
  const auto messages = smtp.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rcptTos, std::vector<std::string>{head[0].value("ssa_email").toString().toStdString()});
  const MailText letter = ParseMail(messages[0].data);
  EXPECT_EQ(letter.Header("Subject"), "Confirmation - Bid Received");
  EXPECT_TRUE(Contains(letter.body, "   ID# " + localBid)) << letter.body;

  // A trigger exports the bid again at the next start's first cycle, under the same link,
  // replacing its rows; it sends no mail. Its name is the bid's in any letter case.
  const std::string trigger = road.folder() / "Recv/ReSQL/PB1001.txt";
  WriteFile(trigger, "");
  ASSERT_TRUE(road.RunUntil(
      [&] {
        const auto now = LogTexts(road.DayLog());
        return !std::filesystem::exists(trigger) && CountOf(now, "Converting to SQL... - " + kBid) == 2 &&
               !now.empty() && now.back() == "Ok";
      },
      120))
      << road.DayLog();
  const std::vector<std::string> again = LogTexts(road.DayLog());
  EXPECT_EQ(FailureLines(again), std::vector<std::string>{}) << road.DayLog();
  EXPECT_EQ(CountOf(again, "Expanding... - " + kBid), 1);
  EXPECT_EQ(again.back(), "End Log");
  EXPECT_EQ(QueryRows(*odbc, "select bid_link from BidHeader"), Rows{{link}});
  EXPECT_EQ(Count(*odbc, "BidShipments", link), shipments);
  EXPECT_EQ(Count(*odbc, "BidShipZones", link), shipZones);
  EXPECT_EQ(QueryValue(*odbc, "select count(*) from BidResults where bid_link = '" + link + "'"), results);
  EXPECT_EQ(Count(*odbc, "BidStatus", link), "2");
  EXPECT_EQ(smtp.Messages().size(), 1u);
  const auto statusAgain = ReadTables({status})[status];
  ASSERT_EQ(statusAgain.size(), 1u);
  EXPECT_EQ(statusAgain[0].value("bid_link").toString().toStdString(), link);

  // A bid whose run was cut short after its move goes every stage again once its tables are
  // back in the receive folder: the expansion replaces its copies, the export its rows under
  // the same link, and the letter goes out again. The new registration's row holds only its
  // receipt; the run stamps the bid's first row.
  for (const char* suffix : {"Head.dbf", "Head.fpt", "Tail.dbf"})
    std::filesystem::rename(road.Rated(suffix), road.folder() / ("Recv/" + kBid + suffix));
  ASSERT_TRUE(road.RunUntil(
      [&] { return CountOf(LogTexts(road.DayLog()), sent) == 2 || Contains(road.DayLog(), "EMail NOT sent"); }, 120))
      << road.DayLog();
  EXPECT_EQ(FailureLines(LogTexts(road.DayLog())), std::vector<std::string>{}) << road.DayLog();
  EXPECT_EQ(QueryRows(*odbc, "select bid_link from BidHeader"), Rows{{link}});
  EXPECT_EQ(Count(*odbc, "BidShipments", link), shipments);
  EXPECT_EQ(Count(*odbc, "BidShipZones", link), shipZones);
  EXPECT_EQ(QueryValue(*odbc, "select count(*) from BidResults where bid_link = '" + link + "'"), results);
  EXPECT_EQ(smtp.Messages().size(), 2u);
  auto rerun = ReadTables({status, road.Rated("Tail.dbf")});
  EXPECT_EQ(rerun[road.Rated("Tail.dbf")].size(), tail.size());
  EXPECT_NEAR(Sum(rerun[road.Rated("Tail.dbf")], "tot_charge"), Sum(tail, "tot_charge"), 0.01);
  ASSERT_EQ(rerun[status].size(), 2u);
  EXPECT_GT(rerun[status][0].value("sql").toString(), row.value("sql").toString()) << "stamped again";
  EXPECT_EQ(rerun[status][0].value("bid_link").toString().toStdString(), link);
  EXPECT_TRUE(std::regex_match(rerun[status][1].value("receive").toString().toStdString(), stamp));
  for (const char* field : {"expand", "move", "sql", "bid_link"})
    EXPECT_EQ(rerun[status][1].value(field).toString(), "") << field;
}

}  // namespace
}  // namespace corvanta::test
