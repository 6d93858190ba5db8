// Start-up (FormCreate) and shut-down (FormDestroy) of the program, and the loading of the
// rating engine.
#include <QTabWidget>
#include <QTimer>
#include <filesystem>

#include "rater/QtDialogs.h"
#include "rater/Rater.h"
#include "support/FileSys.h"
#include "support/Format.h"

namespace corvanta {

namespace {

constexpr const char* kCannotFind = "Cannot find %s in Rating Engine DLL";
constexpr const char* kUnknownError = "Unknown error %d; Loading %s from Rating Engine DLL";
constexpr const char* kErrorCaption = "ERROR";

}  // namespace

TMainRateForm::TMainRateForm(TFormSeams seams, QWidget* parent)
    : QMainWindow(parent),
      FProgramFolder(StripTrailingBackslash(seams.ProgramFolder)),
      FDialogs(seams.Dialogs ? seams.Dialogs : std::make_shared<QtDialogs>(this)),
      FClock(seams.Clock ? seams.Clock : SystemClock::Shared()) {
  BuildComponents();
  OneInstance = seams.OneInstance ? seams.OneInstance.release() : new TOneInstance(TOneInstance::ProgramName());
  OneInstance->setParent(this);
  OneInstance->setObjectName(QStringLiteral("OneInstance"));
  connect(OneInstance, &TOneInstance::ActivateRequested, this, &TMainRateForm::ShowAndFocus);
  FormCreate();
}

TMainRateForm::~TMainRateForm() { FormDestroy(); }

std::string TMainRateForm::StripTrailingBackslash(const std::string& path) {
  return !path.empty() && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

EngineModule TMainRateForm::LoadRatingEngine(const std::string& path) {
  EngineLoad load = OpenEngineLibrary(path);
  switch (load.status) {
    case EngineLoad::Status::Loaded:
      return std::move(load.module);
    case EngineLoad::Status::NotFound:
      FDialogs->Message(kErrorCaption, Format(kCannotFind, path), Dialogs::Icon::Error);
      break;
    case EngineLoad::Status::Failed:
      FDialogs->Message(kErrorCaption, Format(kUnknownError, load.error, path), Dialogs::Icon::Error);
      break;
  }
  return {};
}

void TMainRateForm::FormCreate() {
  CloseRequested = false;
  const std::string& folder = FProgramFolder;

  EngineDllPath = folder + "/" + kEngineLibraryName;
  EngineDll = LoadRatingEngine(EngineDllPath);
  if (!EngineDll) return;
  std::string missing;
  if (!BindEngineEntryPoints(EngineDll.get(), EngineEntryPoints, missing)) {
    // A library without one of the entry points is as good as none.
    FDialogs->Message(kErrorCaption, Format(kCannotFind, missing), Dialogs::Icon::Error);
    EngineDll.reset();
    return;
  }

  EngineSession = EngineEntryPoints.StartZOVRating();
  FEngineSessionOpen = true;
  DataFolder = folder + "/Data/";
  EngineEntryPoints.SetZOVRateDir(DataFolder.c_str());

  HistoricalModel = 15341;
  MarginalModel = 15347;
  FutureModel = 15345;
  CostModelProgram = kDefaultCostModelProgram;
  CostModelUser = kDefaultCostModelUser;
  CostModelPassword.clear();
  CostModelSource = kDefaultCostModelSource;

  OpenDbfSession();
  EngineEntryPoints.CheckIndexes();
  EnsureIndexes();
  LoadSettings();

  RecvFolder = folder + "/Recv/";
  RatedFolder = folder + "/Rated/";
  CostOutFolder = folder + "/OTOut/";
  ResultsFolder = folder + "/BidResults/";
  BackupFolder = folder + "/BackUp/";
  MakeFolders();

  PageControl->setCurrentIndex(0);
  Log = std::make_unique<TMessLog>(folder + "/" + kDayLogName, true, true, true, false, FClock);
  Log->Flush("Scanning: " + StripTrailingBackslash(FtpRecvDir) + "/*.fnm");
  tmrMain->start();
  FStartedUp = true;
}

void TMainRateForm::MakeFolders() {
  // One level each; a folder that exists already, or any other failure, is no matter.
  for (const std::string& f : {RatedFolder, CostOutFolder, ResultsFolder, RecvFolder, BackupFolder,
                               FProgramFolder + "/log/"}) {
    std::error_code ec;
    std::filesystem::create_directory(FileSys::Resolve(StripTrailingBackslash(f)), ec);
  }
}

void TMainRateForm::FormDestroy() {
  tmrMain->stop();
  if (FEngineSessionOpen && EngineEntryPoints.CloseZOVRating) EngineEntryPoints.CloseZOVRating(EngineSession);
  FEngineSessionOpen = false;
  CloseDbfSession();
  if (EngineDll) {
    EngineEntryPoints = TEngineEntryPoints{};
    EngineDll.reset();
  }
  Log.reset();
}

}  // namespace corvanta
