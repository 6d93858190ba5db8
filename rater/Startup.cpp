// Start-up (FormCreate) and shut-down (FormDestroy) of the program.
#include <QTabWidget>
#include <QTimer>

#include "rater/MemoLines.h"
#include "rater/ProcessMessages.h"
#include "rater/QtDialogs.h"
#include "rater/Rater.h"

namespace corvanta {

namespace {

// The core's seams from the window's: real dialogs over the window unless handed others,
// and Qt's message loop between steps and while a statement runs.
TCoreSeams CoreSeams(TFormSeams& seams, QWidget* window) {
  TCoreSeams core;
  core.ProgramFolder = seams.ProgramFolder;
  core.Dialogs = seams.Dialogs ? seams.Dialogs : std::make_shared<QtDialogs>(window);
  core.Clock = seams.Clock;
  core.Files = seams.Files;
  core.MessagePump = &ProcessMessages;
  if (seams.SessionEnd) core.CloseSignalFd = seams.SessionEnd->SignalFd();
  core.MessageWait = WindowMessageWait();
  return core;
}

}  // namespace

TMainRateForm::TMainRateForm(TFormSeams seams, QWidget* parent)
    : QMainWindow(parent), TRaterCore(CoreSeams(seams, this)) {
  BuildComponents();
  SetMemo(std::make_shared<TMemoLines>(mmoStatus));
  OneInstance = seams.OneInstance ? seams.OneInstance.release() : new TOneInstance(TOneInstance::ProgramName());
  OneInstance->setParent(this);
  OneInstance->setObjectName(QStringLiteral("OneInstance"));
  connect(OneInstance, &TOneInstance::ActivateRequested, this, &TMainRateForm::ShowAndFocus);
  // Before start-up: a signal that comes while its message box is open closes the box.
  if (seams.SessionEnd) connect(seams.SessionEnd, &TSessionEnd::EndRequested, this, &TMainRateForm::pumCloseClick);
  FormCreate();
}

TMainRateForm::~TMainRateForm() { FormDestroy(); }

void TMainRateForm::FormCreate() {
  CloseRequested = false;
  if (!StartEngine()) return;
  SetCostModelDefaults();
  OpenDbfSession();
  EngineEntryPoints.CheckIndexes();
  EnsureIndexes();
  LoadSettings();
  SetWorkFolders();
  MakeFolders();

  PageControl->setCurrentIndex(0);
  OpenLog();
  Log->Flush("Scanning: " + StripTrailingBackslash(FtpRecvDir) + "/*.fnm");
  tmrMain->start();
  FStartedUp = true;
}

void TMainRateForm::FormDestroy() {
  tmrMain->stop();
  CloseEngineSession();
  CloseDbfSession();
  UnloadEngine();
  Log.reset();
}

}  // namespace corvanta
