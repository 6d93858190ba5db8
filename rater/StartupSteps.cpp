// Start-up's steps that set the program's state: the cost-model defaults, the working
// folders and the day log.
#include <filesystem>

#include "rater/RaterCore.h"
#include "support/FileSys.h"

namespace corvanta {

void TRaterCore::SetCostModelDefaults() {
  HistoricalModel = 15341;
  MarginalModel = 15347;
  FutureModel = 15345;
  CostModelProgram = kDefaultCostModelProgram;
  CostModelUser = kDefaultCostModelUser;
  CostModelPassword.clear();
  CostModelSource = kDefaultCostModelSource;
}

void TRaterCore::SetWorkFolders() {
  DataFolder = Folder("Data");
  RecvFolder = Folder("Recv");
  RatedFolder = Folder("Rated");
  CostOutFolder = Folder("OTOut");
  ResultsFolder = Folder("BidResults");
  BackupFolder = Folder("BackUp");
}

void TRaterCore::MakeFolders() {
  // One level each; a folder that exists already, or any other failure, is no matter.
  for (const std::string& f : {RatedFolder, CostOutFolder, ResultsFolder, RecvFolder, BackupFolder, Folder("log")}) {
    std::error_code ec;
    std::filesystem::create_directory(FileSys::Resolve(StripTrailingBackslash(f)), ec);
  }
}

void TRaterCore::OpenLog() {
  Log = std::make_unique<TMessLog>(FProgramFolder + "/" + kDayLogName, true, true, true, false, FClock);
}

}  // namespace corvanta
