// Start-up and shut-down on a temporary program folder: day log, folders, timer, engine.
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/FileSys.h"
#include "testsupport/TestWindow.h"

using corvanta::test::DialogCall;
using corvanta::test::ReadFile;
using corvanta::test::TempProgramFolder;
using corvanta::test::TestWindow;
using corvanta::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Starts the form on a temporary program folder, with a clock the test sets and dialogs that are
// recorded, and checks what start-up leaves behind. When the engine library loads, the working
// folders, the day log and the running timer follow. When it does not, one error box appears and
// nothing is created. The tests prepare the folder before Start, since the settings, the existing
// folders and the engine are read there, and call Stop where the shut-down is checked as well.
const char* const kWorkingFolders[] = {"Rated", "OTOut", "BidResults", "Recv", "BackUp", "log"};

std::string Header() {
  // The header carries dots in place of the time and date that begin the other log lines. Lines
  // end in CR and LF.
  return "..................... - " + corvanta::ExecutablePath() + "   Version - 12.1.2.0\r\n";
}

}  // namespace

TEST(Startup, DayLogHeaderStartAndScanningLineThenEndLog) {
  struct Case {
    const char* settings;  // the settings file, or nullptr for none
    const char* scanning;
  };
  const Case cases[] = {
      {nullptr, "Scanning: /*.fnm"},
      {"[FTPDirs]\nRecvDir=/srv/ftp/in/\n", "Scanning: /srv/ftp/in/*.fnm"},
      {"[ftpdirs]\nrecvdir=/srv/ftp/in\n", "Scanning: /srv/ftp/in/*.fnm"},
  };
  for (const auto& c : cases) {
    TestWindow t;
    fs::remove(t.folder.SettingsFile());
    if (c.settings) WriteFile(t.folder.SettingsFile(), c.settings);
    t.Start();
    EXPECT_TRUE(t->StartedUp());
    // 21 March: the day file of the 21st in the log folder beside the executable.
    EXPECT_EQ(t.DayLogFile(), t.folder / "log/Tessaly21.log");
    EXPECT_EQ(t.DayLog(), Header() + "14:02:09.045 21/03/12 - Start Log\r\n" + "14:02:09.045 21/03/12 - " +
                              c.scanning + "\r\n");
    // The clock moves on before Stop, so the last line proves that its time is read at shut-down:
    // 14:05:00.007 and not the 14:02:09.045 of the start.
    t.clock->Set(corvanta::MakeLocalTime(2012, 3, 21, 14, 5, 0, 7));
    t.Stop();
    EXPECT_EQ(t.DayLog(), Header() + "14:02:09.045 21/03/12 - Start Log\r\n" + "14:02:09.045 21/03/12 - " +
                              c.scanning + "\r\n" + "14:05:00.007 21/03/12 - End Log\r\n");
    EXPECT_TRUE(t.dialogs->Calls().empty());
  }
}

TEST(Startup, MakesTheWorkingFoldersAndSwitchesTheTimerOnLast) {
  TestWindow t;
  t.Start();
  for (const char* f : kWorkingFolders) EXPECT_TRUE(fs::is_directory(t.folder / f)) << f;
  EXPECT_FALSE(fs::exists(t.folder / "Data")) << "the data folder is provided, never made";
  EXPECT_FALSE(fs::exists(t.folder / "Recv/ReSQL"));
  EXPECT_EQ(t->RecvFolder, t.folder / "Recv/");
  EXPECT_EQ(t->RatedFolder, t.folder / "Rated/");
  EXPECT_EQ(t->CostOutFolder, t.folder / "OTOut/");
  EXPECT_EQ(t->ResultsFolder, t.folder / "BidResults/");
  EXPECT_EQ(t->BackupFolder, t.folder / "BackUp/");
  EXPECT_EQ(t->DataFolder, t.folder / "Data/");
  EXPECT_EQ(t->EngineDllPath, t.folder / "ZOVRator.so");
  EXPECT_TRUE(t->tmrMain->isActive());
  EXPECT_EQ(t->tmrMain->interval(), 10000);
  EXPECT_EQ(t->PageControl->currentIndex(), 0);
  EXPECT_FALSE(t->CloseRequested);
  EXPECT_TRUE(t->EngineEntryPoints.Complete());
  t.Stop();
}

TEST(Startup, ExistingFoldersOfAnyCaseAreNoMatter) {
  TestWindow t;
  // Three of these names, "rated", "OTOUT" and "backup", differ in case from the ones start-up
  // uses. A plain check by exact name would miss them and make a second folder.
  for (const char* f : {"rated", "OTOUT", "BidResults", "Recv", "backup", "log"}) fs::create_directory(t.folder / f);
  WriteFile(t.folder / "Recv/bid1Head.dbf", "x");
  t.Start();
  EXPECT_TRUE(t->StartedUp());
  EXPECT_TRUE(t.dialogs->Calls().empty());
  // No second folder beside one that differs only in case.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(t.folder.path()))
    if (e.is_directory()) names.push_back(e.path().filename().string());
  // The sort compares bytes, which puts capitals before small letters, hence "Recv" before
  // "backup" in the expected list.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BidResults", "OTOUT", "Recv", "backup", "log", "rated"}));
  EXPECT_TRUE(fs::exists(t.folder / "Recv/bid1Head.dbf"));
}

TEST(Startup, TheEngineIsGivenTheDataFolder) {
  TestWindow t;
  // Written before Start, so that the file is there whenever the engine reads its data folder. The
  // city can be found below only if the engine was told where that folder is.
  WriteFile(t.folder / "Data/ZOVCity.txt", "CA M Toronto\n");
  t.Start();
  char city[corvanta::kEngineLookupSize] = {};
  t->EngineEntryPoints.GetCdnCity("M5V 3L9", city);
  EXPECT_STREQ(city, "Toronto");
}

TEST(Startup, AnEngineThatCannotBeLoadedEndsTheProgramWithOneErrorBox) {
  struct Case {
    const char* what;
    std::function<void(TempProgramFolder&)> prepare;
    // The expected text is a function because it holds the path of the temporary folder, which is
    // not known until the case runs.
    std::function<std::string(TempProgramFolder&)> text;
  };
  // The cases fail at different steps. A missing file is reported as not found, a file or folder
  // that will not load gives an error number with its path, and a library that loads but lacks a
  // function is reported by the name of that function.
  const Case cases[] = {
      {"missing", [](TempProgramFolder& p) { fs::remove(p / "ZOVRator.so"); },
       [](TempProgramFolder& p) { return "Cannot find " + p / "ZOVRator.so" + " in Rating Engine DLL"; }},
      {"not a library", [](TempProgramFolder& p) { WriteFile(p / "ZOVRator.so", "not a library"); },
       [](TempProgramFolder& p) { return "Unknown error 8; Loading " + p / "ZOVRator.so" + " from Rating Engine DLL"; }},
      {"a folder",
       [](TempProgramFolder& p) {
         fs::remove(p / "ZOVRator.so");
         fs::create_directory(p / "ZOVRator.so");
       },
       [](TempProgramFolder& p) { return "Unknown error 21; Loading " + p / "ZOVRator.so" + " from Rating Engine DLL"; }},
      {"lacks an entry point",
       [](TempProgramFolder& p) {
         corvanta::test::CopyFileTo(TempProgramFolder::BuildFile("lib/ZOVRatorWithoutEasyZone.so"), p / "ZOVRator.so");
       },
       [](TempProgramFolder&) { return std::string("Cannot find EasyZone in Rating Engine DLL"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow t;
    c.prepare(t.folder);
    t.Start();
    EXPECT_FALSE(t->StartedUp());
    ASSERT_EQ(t.dialogs->Calls().size(), 1u);
    const DialogCall& box = t.dialogs->Calls()[0];
    EXPECT_EQ(box.kind, DialogCall::Kind::Message);
    EXPECT_EQ(box.caption, "ERROR");
    EXPECT_EQ(box.icon, corvanta::Dialogs::Icon::Error);
    EXPECT_EQ(box.text, c.text(t.folder));
    EXPECT_FALSE(t->tmrMain->isActive());
    // This holds for the last case too: a library that did load is not kept when one entry point
    // is missing, and the entry points do not count as complete.
    EXPECT_FALSE(t->EngineDll);
    EXPECT_FALSE(t->EngineEntryPoints.Complete());
    EXPECT_EQ(t->DataFolder, "") << "start-up went no further";
    t.Stop();
    // Nothing was made and nothing logged, not even at shut-down.
    for (const char* f : kWorkingFolders) EXPECT_FALSE(fs::exists(t.folder / f)) << f;
    // Stop after a failed start must not bring up a second box.
    EXPECT_EQ(t.dialogs->Calls().size(), 1u);
  }
}
