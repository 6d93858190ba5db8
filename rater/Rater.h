#pragma once
#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rater/BrowseDlg.h"
#include "rater/Dialogs.h"
#include "rater/EngineEntryPoints.h"
#include "rater/OneInstance.h"
#include "rater/TrayImages.h"
#include "support/Clock.h"
#include "support/CodeBase.h"
#include "support/MessLog.h"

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

// The window's caption and the folder-relative names start-up uses.
inline constexpr const char* kWindowCaption = "ZOV Corvanta  v2012.1.2";
inline constexpr const char* kEngineLibraryName = "ZOVRator.so";
inline constexpr const char* kSettingsFileName = "KivBids.Ini";
inline constexpr const char* kDayLogName = "log/Tessaly.log";
inline constexpr int kCycleInterval = 10000;
// The code's own defaults of the cost-model program settings; the password's default lives
// in the default settings file beside the executable.
inline constexpr const char* kDefaultCostModelProgram = "/opt/zedudaz/qel/ostrel/tulix/ot2tulix";
inline constexpr const char* kDefaultCostModelUser = "cmdhh";
inline constexpr const char* kDefaultCostModelSource = "ot_local";

// What the window is handed instead of reaching for the platform itself.
struct TFormSeams {
  std::string ProgramFolder;                     // the executable's folder, with or without '/'
  std::shared_ptr<corvanta::Dialogs> Dialogs;    // null: real Qt dialogs
  std::shared_ptr<const corvanta::Clock> Clock;  // null: the system clock
  std::unique_ptr<TOneInstance> OneInstance;     // null: a guard that holds nothing
};

// The program's one window and its state: a control panel behind a tray icon, while the
// work happens in the timer's cycle.
class TMainRateForm : public QMainWindow {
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
  const std::string& ProgramFolder() const { return FProgramFolder; }
  Dialogs& Dialog() const { return *FDialogs; }

  // Start-up and settings.
  EngineModule LoadRatingEngine(const std::string& path);
  void EnsureIndexes();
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

  // The path without one trailing '/'.
  static std::string StripTrailingBackslash(const std::string& path);

  // The status writer: a memo line (bid name alone, the text, or text + " - " + bid name),
  // or with append the same added to the last line after two blanks; the text goes to the
  // day log at once either way.
  void WriteStatus(const std::string& bid, const std::string& text, bool append);
  // Registers the bid: a new row of "BidStatus.dbf" with its upper-cased name and the time
  // stamp in "Receive"; a message box when the row cannot be appended.
  void AppendBidStatus(const std::string& bid);
  // Stores value, or the time stamp when it is empty, in the field of the bid's first row;
  // a message box when the table cannot be opened or holds no row of the bid.
  void UpdateBidStatus(const std::string& bid, const std::string& field, const std::string& value);
  // The current local time as the bid-status table stores it: "YYYY-MM-DD HH:NN:SS".
  std::string BidStatusStamp() const;
  // Opens a table (".dbf" added when the file name has no '.'), positioned on the first row in
  // the tag's order (natural order for an empty tag). 0, reporting nothing, when the file
  // does not exist or cannot be opened; the caller closes the table.
  static Data4 OpenTable(Code4 session, const std::string& path, const std::string& tag);
  // The text's whole-number value (see TryWholeNumber); 0 when it is not wholly one.
  static std::int32_t StrToIntZero(const std::string& text);
  // Deletes the target and moves the source there, unless both name the same file. Reports
  // nothing: a missing source still clears the target; a failed move leaves the source.
  static void MoveFileReplace(const std::string& source, const std::string& target);

  // The processing cycle, fired by tmrMain: intake, bid list, registration, stages. The timer
  // is off for the whole cycle and on again at its end, where a pending Close is carried out.
  void tmrMainTimer();
  // Takes the intake pairs of the FTP receive folder into the receive folder.
  void FetchFtpBids();
  // Adds the complete bids of the receive folder to list (sorted), each once.
  void FindBids(std::vector<std::string>& list);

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
  void MakeFolders();
  void OpenDbfSession();
  void CloseDbfSession();
  void RunCycle();
  void RunStages(const std::string& bid);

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

  // The program's state, as start-up leaves it for the cycle and the stages. The engine's
  // entry points are bound from EngineDll and live and go with it; DbfSession is the one
  // dBase session, open from start-up to shut-down.
  EngineModule EngineDll;
  TEngineEntryPoints EngineEntryPoints;
  Code4 DbfSession = 0;
  std::int32_t EngineSession = 0;
  std::string RecvFolder;
  std::string FtpRecvDir;
  std::string FtpSendDir;
  std::string DataFolder;
  std::string RatedFolder;
  std::string CostOutFolder;
  std::string ResultsFolder;
  std::string BackupFolder;
  bool CloseRequested = false;
  std::string CostLine;
  std::string SmtpUserID;
  std::string SmtpHost;
  std::int32_t SmtpPort = 0;
  std::string ReplyToText;
  std::unique_ptr<TMessLog> Log;
  std::string EngineDllPath;
  std::int32_t HistoricalModel = 0;
  std::int32_t MarginalModel = 0;
  std::int32_t FutureModel = 0;
  std::string CostModelProgram;
  std::string CostModelUser;
  std::string CostModelPassword;
  std::string CostModelSource;

 private:
  std::string FProgramFolder;
  std::shared_ptr<Dialogs> FDialogs;
  std::shared_ptr<const Clock> FClock;
  bool FStartedUp = false;
  bool FEngineSessionOpen = false;
  bool FDbfSessionOpen = false;
  bool FClosing = false;
  bool FClosed = false;
  bool FPlaced = false;
};

// The field's raw text in the table's current row, blank-padded to its width; "" after a
// message box when the table has no such field.
std::string GetFieldString(Data4 table, const std::string& field, Dialogs& dialogs);

}  // namespace corvanta
