/*
 * Builds a rater core that a test can drive without a window. The constructor fills a temporary
 * program folder with sample data, hands the core the test's dialogs, clock, files and memo, and
 * then runs start-up steps in order. The engine stays out until StartEngine is called, and results
 * are read back from the day log and the bid status table.
 */
#include "testsupport/TestCore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "rater/BidStatusTable.h"
#include "support/OpenedTable.h"
#include "support/Util.h"
#include "testsupport/MariaDb.h"
#include "testsupport/TempDir.h"
#include "tools/SampleData.h"

namespace corvanta::test {

TestCore::TestCore() : clock(std::make_shared<ManualClock>(MakeLocalTime(2012, 3, 21, 14, 2, 9, 45))) {
  std::string error;
  EXPECT_TRUE(sample::MakeDataFolder(folder.DataFolder(), error)) << error;
  std::filesystem::create_directories(Ftp());
  // Cycles and exports load the driver manager.
  PinDriverManager();

  TCoreSeams seams;
  seams.ProgramFolder = folder.path();
  seams.Dialogs = dialogs;
  seams.Clock = clock;
  seams.Files = files;
  seams.Memo = memo;
  // Looks at pump on each call, so a test can set or change it after the core is built.
  seams.MessagePump = [this] {
    if (pump) pump();
  };
  core_ = std::make_unique<TRaterCore>(std::move(seams));
  // Start-up's steps but the engine's and the settings file's.
  core_->SetCostModelDefaults();
  core_->OpenDbfSession();
  core_->SetWorkFolders();
  core_->EnsureIndexes();
  core_->FtpRecvDir = Ftp();
  core_->MakeFolders();
  core_->OpenLog();
}

// Ends the core while the folder and pump, which it may still use, exist.
TestCore::~TestCore() { core_.reset(); }

bool TestCore::StartEngine() {
  if (!core_->StartEngine()) return false;
  core_->EngineEntryPoints.CheckIndexes();
  return true;
}

// On the clock's starting date this is log/Tessaly21.log; moving the clock to another day changes
// the file.
std::string TestCore::DayLogFile() const {
  return folder / ("log/Tessaly" + std::to_string(clock->Now().day) + ".log");
}

std::string TestCore::DayLog() const { return ReadFile(DayLogFile()); }

std::vector<std::vector<std::string>> TestCore::BidStatusRows(const std::vector<std::string>& fields) const {
  return ReadBidStatusRows(folder.DataFolder(), fields);
}

std::vector<std::vector<std::string>> ReadBidStatusRows(const std::string& dataFolder,
                                                        const std::vector<std::string>& fields) {
  std::vector<std::vector<std::string>> rows;
  const Code4 session = OpenData();
  {
    TOpenedTable table(mOpen(session, dataFolder + "/" + bidstatus::kTable, ""));
    if (!table) ADD_FAILURE() << "BidStatus.dbf does not open";
    // A table that did not open starts the loop with kDbError, so no row is read and the result is
    // empty.
    for (int rc = table ? d4top(table.get()) : kDbError; rc == kDbOk; rc = d4skip(table.get(), 1)) {
      std::vector<std::string>& row = rows.emplace_back();
      for (const std::string& f : fields) fetch(table.get(), f, row.emplace_back());
    }
  }
  CloseData(session);
  return rows;
}

}  // namespace corvanta::test
