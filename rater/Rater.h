#pragma once
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "rater/BrowseDlg.h"
#include "rater/OneInstance.h"
#include "rater/RaterCore.h"
#include "rater/SessionEnd.h"
#include "rater/TrayImages.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;

namespace corvanta {

// The window's caption, the settings file beside the executable and the cycle's interval.
inline constexpr const char* kWindowCaption = "ZOV Corvanta  v2012.1.2";
inline constexpr const char* kSettingsFileName = "KivBids.Ini";
inline constexpr int kCycleInterval = 10000;

// What the window is handed instead of reaching for the platform itself.
struct TFormSeams {
  std::string ProgramFolder;                     // the executable's folder, with or without '/'
  std::shared_ptr<corvanta::Dialogs> Dialogs;    // null: real Qt dialogs
  std::shared_ptr<const corvanta::Clock> Clock;  // null: the system clock
  std::shared_ptr<dbase::Env> Files;             // the dBase session's file layer; null: the real files
  std::unique_ptr<TOneInstance> OneInstance;     // null: a guard that holds nothing
  // The end of the session (signals), which follows the Close rule from the start of start-up
  // on, also in the cost-model wait; null: none. It outlives the window.
  TSessionEnd* SessionEnd = nullptr;
};

// The program's one window over its core: a control panel behind a tray icon, while the
// work happens in the timer's cycle.
class TMainRateForm : public QMainWindow, public TRaterCore {
  Q_OBJECT
 public:
  // Builds the components, then runs start-up (FormCreate) on the program folder.
  explicit TMainRateForm(TFormSeams seams, QWidget* parent = nullptr);
  // Shut-down (FormDestroy): releases what start-up acquired, then the log writes "End Log".
  ~TMainRateForm() override;

  // False when start-up ended early (no rating engine): the program is to end at once.
  bool StartedUp() const { return FStartedUp; }
  // True once the window was closed for good by the Close rule.
  bool Closed() const { return FClosed; }

  // Settings.
  void LoadSettings();
  void SaveSettings(bool smtpOnly);

  // Handlers of the window.
  void pumCloseClick();
  void mmuCloseClick();
  void pumRestoreClick();
  void ticTrayIconDblClick();
  void btnRecvDirClick();
  void btnApplyClick();
  void btnCancelClick();
  void btnEmailTestClick();
  void btnRateItClick();
  // The hidden convert button: after the operator's Yes, exports the bid that ebxTestFile
  // names, exactly as typed; no mail follows. Nothing when the box is empty.
  void Button1Click();

  // The processing cycle, fired by tmrMain: intake, bid list, registration, stages. The timer
  // is off for the whole cycle and on again at its end, where a pending Close is carried out.
  void tmrMainTimer();
  // The tray icon's busy or idle image.
  void ShowBusy(bool busy) override;

 signals:
  // The Close rule closed the window: the program ends.
  void ProgramEnds();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Start-up and shut-down, run by the constructor and the destructor.
  void FormCreate();
  void FormDestroy();
  void BuildComponents();
  QWidget* BuildSetupTab();
  QWidget* BuildDebugTab();
  QWidget* BuildRateTestTab();
  void BuildTray();
  void CloseRule();
  void CloseWindow();
  void ShowAndFocus();
  // Every handler runs its work through this: an exception is shown in a message box (and so
  // written to the day log), as the platform's default handler does, never ending the program.
  void Guarded(const std::function<void()>& work);
  void ShowError(const std::string& message);
  void MailTest();
  void RateIt();

 public:
  // Components, under the names the rest of the program uses.
  QMenu* mmuFile = nullptr;
  QAction* mmuClose = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* Debug = nullptr;
  QWidget* TabSheet3 = nullptr;
  QLineEdit* ebxUserID = nullptr;
  QLineEdit* ebxHost = nullptr;
  QLineEdit* ebxPort = nullptr;
  QPushButton* btnEmailTest = nullptr;
  QLineEdit* ebxReplyTo = nullptr;
  QLineEdit* ebxHistorical = nullptr;
  QLineEdit* ebxMarginal = nullptr;
  QLineEdit* ebxFuture = nullptr;
  QLineEdit* ebxReceiveDir = nullptr;
  QLineEdit* ebxSendDir = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnApply = nullptr;
  QPushButton* btnRecvDir = nullptr;
  QPlainTextEdit* mmoStatus = nullptr;
  QLineEdit* ebxPostalFrom = nullptr;
  QLineEdit* ebxPostalTo = nullptr;
  QLineEdit* ebxCity = nullptr;
  QLineEdit* ebxCountryCode = nullptr;
  QLineEdit* ebxBillOpt = nullptr;
  QLineEdit* ebxServiceCode = nullptr;
  QLineEdit* ebxCharge = nullptr;
  QLineEdit* ebxAddCharge = nullptr;
  QLineEdit* ebxExtAreaSurChg = nullptr;
  QPushButton* btnRateIt = nullptr;
  QPushButton* Button1 = nullptr;
  QLineEdit* ebxTestFile = nullptr;
  QSystemTrayIcon* ticTrayIcon = nullptr;
  QMenu* pumTrayMenu = nullptr;
  QAction* pumClose = nullptr;
  QAction* pumRestore = nullptr;
  QMenuBar* mmuMainMenu = nullptr;
  QTimer* tmrMain = nullptr;
  TImageList* ImageList1 = nullptr;
  TOneInstance* OneInstance = nullptr;
  TBrowseDlg* LMDBrowseDlg1 = nullptr;

 private:
  bool FStartedUp = false;
  bool FClosing = false;
  bool FClosed = false;
  bool FPlaced = false;
};

}  // namespace corvanta
