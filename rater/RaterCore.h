#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "odbc/PlatformHooks.h"
#include "rater/Dialogs.h"
#include "rater/EngineEntryPoints.h"
#include "rater/Memo.h"
#include "support/Clock.h"
#include "support/CodeBase.h"
#include "support/MessLog.h"
#include "support/dbase/Io.h"

namespace corvanta {

// The folder-relative names start-up uses.
inline constexpr const char* kEngineLibraryName = "ZOVRator.so";
inline constexpr const char* kDayLogName = "log/Tessaly.log";
// The code's own defaults of the cost-model program settings; the password's default lives
// in the default settings file beside the executable.
inline constexpr const char* kDefaultCostModelProgram = "/opt/zedudaz/qel/ostrel/tulix/ot2tulix";
inline constexpr const char* kDefaultCostModelUser = "cmdhh";
inline constexpr const char* kDefaultCostModelSource = "ot_local";

// What the core is built from instead of reaching for the platform itself.
struct TCoreSeams {
  std::string ProgramFolder;                     // the executable's folder, with or without '/'
  std::shared_ptr<corvanta::Dialogs> Dialogs;    // never null
  std::shared_ptr<const corvanta::Clock> Clock;  // null: the system clock
  std::shared_ptr<dbase::Env> Files;             // the dBase session's file layer; null: the real files
  std::function<void()> MessagePump;             // handles pending window messages; null: nothing
  TMessageWait MessageWait;                      // sleeps until a message or a wake; empty: none
  std::shared_ptr<TMemo> Memo;                   // the status memo; the window hands in its own later
  int CloseSignalFd = -1;                        // readable once a signal asked the program to end; -1: none
};

// The program apart from its window: its state, the status writer, the bid-status table,
// table access, intake, the bid list and the stage sequence. No Qt in here.
class TRaterCore {
 public:
  explicit TRaterCore(TCoreSeams seams);
  // Releases what is still held, in shut-down's order.
  virtual ~TRaterCore();
  TRaterCore(const TRaterCore&) = delete;
  TRaterCore& operator=(const TRaterCore&) = delete;

  // The program folder, without a trailing '/'.
  const std::string& ProgramFolder() const { return FProgramFolder; }
  Dialogs& Dialog() const { return *FDialogs; }
  TMemo& Memo() const { return *FMemo; }
  LocalTime Now() const { return FClock->Now(); }
  // Handles pending window messages, as long loops do between their steps, at most every
  // kMessageInterval: a pass through the event loop costs more than a record.
  void HandleMessages() const;
  static constexpr std::chrono::milliseconds kMessageInterval{10};
  // The window's sleep until a message arrives or another thread wakes it (for the export's
  // statements); empty without a window.
  const TMessageWait& MessageWait() const { return FMessageWait; }
  // The tray's busy (true) or idle image; nothing in the core itself.
  virtual void ShowBusy(bool busy);
  // A Close while a cycle runs: CloseRequested, which the cycle carries out at its end, and
  // every dialog closed with its default answer, so none holds the cycle any more.
  void RequestClose();

  // Start-up's steps that are no widget work, in the order start-up calls them.
  // Loads the rating engine beside the executable, binds its entry points, opens its session
  // and gives it the data folder. False after a message box when the library cannot be
  // loaded or lacks an entry point; nothing is held then.
  bool StartEngine();
  // The library's module; empty after a message box (caption "ERROR") naming the path.
  EngineModule LoadRatingEngine(const std::string& path);
  // The default cost-model ids and cost-model program settings.
  void SetCostModelDefaults();
  // Opens the one dBase session on the file layer and clock this core was handed.
  void OpenDbfSession();
  // Makes sure the US postal and bid-status tables carry their index tags.
  void EnsureIndexes();
  // The working folder fields (each ending in '/'), and the folders made, one level each.
  void SetWorkFolders();
  void MakeFolders();
  // Creates the day log in the program folder's "log".
  void OpenLog();
  // Opens the session on the bound entry points and gives it the data folder (StartZOVRating,
  // SetZOVRateDir), as StartEngine does; the caller lets it check its indexes.
  void OpenEngineSession();
  // The engine has no call that switches single rating off, so the core remembers it:
  // SetSingleRateOn on the session, and EngineSingleRate() true until the session goes.
  void SetEngineSingleRate();
  bool EngineSingleRate() const { return FEngineSingleRate; }
  bool EngineSessionOpen() const { return FEngineSessionOpen; }
  // Closes the session and opens a fresh one with start-up's three calls (StartZOVRating,
  // SetZOVRateDir, CheckIndexes), so nothing an earlier caller set stays in force; the handle
  // in EngineSession changes. False, calling nothing, when no session is open.
  bool RenewEngineSession();
  // Shut-down's steps; each does nothing when its resource is not held.
  void CloseEngineSession();
  void CloseDbfSession();
  void UnloadEngine();

  // The path without one trailing '/'.
  static std::string StripTrailingBackslash(const std::string& path);

  // The status writer: a memo line (bid name alone, the text, or text + " - " + bid name),
  // or with append the same added to the last line after two blanks; the text goes to the
  // day log at once either way. A dBase report is a line of its own: what would be appended
  // to one is a new line instead, so a stage's "Ok" never reads as the report's.
  void WriteStatus(const std::string& bid, const std::string& text, bool append);
  // How the dBase session's reports start in the memo and the day log.
  static constexpr const char* kDbfReport = "ERROR dBase: ";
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
  // The file OpenTable opens for path: ".dbf" added when the file name itself has no '.'.
  static std::string TableFile(const std::string& path);
  // The text's whole-number value (see TryWholeNumber); 0 when it is not wholly one.
  static std::int32_t StrToIntZero(const std::string& text);
  // Deletes the target and moves the source there, unless both name the same file. Reports
  // nothing: a missing source still clears the target; a failed move leaves the source.
  static void MoveFileReplace(const std::string& source, const std::string& target);

  // One cycle's work once the timer is off: intake, bid list, registration, stages.
  void RunCycle();
  // Takes the intake pairs of the FTP receive folder into the receive folder.
  void FetchFtpBids();
  // Adds the complete bids of the receive folder to list (sorted), each once.
  void FindBids(std::vector<std::string>& list);
  // The bid name a file of the receive folder gives: its name in lower case less its last 8
  // characters (a shorter name is its own). False for a ".txt" file, which gives none.
  static bool BidNameOfFile(const std::string& name, std::string& bid);
  // The bid's stages in cycle order, each whatever the earlier ones did.
  void RunStages(const std::string& bid);

  // Stages: expansion, rating, move (stages/ExpandShipments.cpp, RateShipments.cpp, MoveToRated.cpp)
  // Expansion: a portfolio bid's Tail in the receive folder gets copies of its received rows
  // at the levels the bid did not select (auto_gen true); earlier copies go first. Stamps
  // "expand" on success, else the line "Not Expanded...".
  void ExpandShipments(const std::string& bid);
  // The kind (kSlotLetter, kSlotPackage, kSlotNone) of the current row of a Services or Tail
  // table, with its market index (D 0, S 1, I 2; any other letter 0) and service level.
  static int GetServiceSlot(Data4 table, int& market, int& level);
  // The part of name before its service word ("letter", else "pkg", else "pak", in any case;
  // the whole name when none occurs), or, with before false, from the word on (at most 255
  // characters; "" when none occurs).
  static std::string SplitServiceName(const std::string& name, bool before);
  // Rating: every Tail row in the receive folder priced through the engine session; charge,
  // addcharge, xAreachg, tot_charge and zone written back. Stamps "rate", else "NOT Rated!".
  void RateShipments(const std::string& bid);
  // True when the table has a field of that name, compared without regard to case.
  static bool HasField(Data4 table, const std::string& name);
  // Move: the bid's three tables to the rated folder and its sales strategy beside them as
  // "Head.txt". Stamps "move", else the line "ERROR! Moving file(s)".
  void MoveToRated(const std::string& bid);

  // Stages: cost model, post-processing, grouping (stages/RunCostModel.cpp, ...)
  // Writes the bid's cost-model input ("Vrin1.txt", one line per Tail row) and command file
  // ("testdde1.txt") into CostOutFolder after deleting the bid's earlier cost and IMP tables,
  // runs the cost-model program on them and waits for it; stamps "ot" when the input and
  // command files were written whole and the program started.
  void RunCostModel(const std::string& bid);
  // Puts the value at the end of field n of CostLine (84 empty fields when it is empty);
  // commas, CR and LF in the value become blanks (stages/CostModelLine.h).
  void SetLineField(std::int32_t field, const std::string& value);
  // Seeks the first five characters of the code in the table's tag. True when found, and
  // that row is current; an empty code is never found.
  static bool SeekUsZip(Data4 table, const std::string& code);
  static bool SeekUsPostal(Data4 table, const std::string& code);
  // Seeks the first three characters and the last three, then the first three and "***",
  // then the first five and "0"; true at the first found, and that row is current.
  static bool SeekCdnPostal(Data4 table, const std::string& code);
  // Runs the program (a bare name: the one in the program folder) with the parameters as its
  // argument vector in `folder`, and waits for it without a limit (support/ChildProcess.h).
  // True when it was started, and it has then ended. A Close ends the wait: one pending
  // starts nothing, and one that a signal brings meanwhile ends the program (SIGTERM, then
  // SIGKILL) and sets CloseRequested; the result is then false.
  bool ExecuteAndWait(const std::string& program, const std::vector<std::string>& parameters,
                      const std::string& folder);
  // Folds the bid's cost table into its result tables ResH, ResM and ResF (per piece, with
  // their expense); stamps "post" once the cost, Head and Tail tables opened.
  void PostProcessCosts(const std::string& bid);
  // A new result table at path (no extension) from the Results template, with one row per
  // catalogue service that has a dbf_field and does not end in "Single"; open on its first
  // row, or 0 when it cannot be made. The caller closes it.
  Data4 CreateResultTable(const std::string& path);
  // Makes the first row with these svc_code and market texts and letter current; false when none.
  static bool FindResultRow(Data4 table, const std::string& code, bool letter, const std::string& market);
  // Totals the bid's rated shipments by zone and type into ResultsFolder + bid + "Ship.dbf",
  // a fresh copy of the ShipmentData template; stamps "group" when Head and Tail opened.
  void GroupShipments(const std::string& bid);

  // Stages: export to the database, re-export triggers (stages/ConvertToSql.cpp, ...)
  // Writes the processed bid (header, volumes, cubes, shipments, zone totals, results,
  // service zones and a status row) into the database in one transaction under its bid
  // link. True when committed; only then are the bid-status fields sql and bid_link stamped.
  bool ConvertToSql(const std::string& bid);
  // Sets link to a new bid link from bid_sequence that no BidHeader row uses; "" when the
  // sequence gives no value, or a candidate it gave before.
  void NextBidLink(class TODBCStatement& lookup, std::string& link);
  // Runs sql on the statement; when it fails, logs the text and every diagnostic. The
  // statement's result.
  bool ExecSqlLogged(class TODBCStatement& statement, const std::string& sql);
  // Logs the text of a statement that failed and every diagnostic it left.
  void LogFailedSql(class TODBCStatement& statement, const std::string& sql);
  // Adds the BidShipZones rows (link, zone, type) of the zones of each marginal service
  // among the link's BidResults, and for a bid not limited to multi-piece the zones of its
  // "multi" services again as "Single". The look-up statement's cursor stays open over the
  // results while the writer runs the inner queries.
  void AddServiceZones(const std::string& link, bool multOnly, class TODBCStatement& lookup,
                       class TODBCStatement& writer);
  // Exports the bid that each "*.txt" trigger file in Recv/ReSQL names and deletes the
  // trigger whatever the export gave. True when there was a trigger.
  bool ProcessReSql();

  // Stages: confirmation mail (stages/ConfirmBid.cpp)
  // Stage 8, after a successful export: mails the confirmation letter to the ssa_email of the
  // bid's rated header; its last status line says whether it went. Stamps nothing.
  void ConfirmBid(const std::string& bid);
  // Composes the letter from the current row of head (0: the mail test's placeholder lines)
  // and sends it to recipient, completed with DefaultMailDomain when it has no at sign.
  // status: "NOT sent - missing input..." when the recipient or SmtpHost is empty, else the
  // mail sender's ("Sent" or the error's text).
  void SendConfirmationMail(Data4 head, const std::string& recipient, std::string& status);
  // [SMTP] "DefaultMailDomain": added to a recipient without an at sign; [SMTP]
  // "SenderAddress": the letter's sender and reply-to address. The window does not show them.
  std::string DefaultMailDomain = "example.com";
  std::string SenderAddress = "bids@example.com";

  // The program's state, as start-up leaves it for the cycle and the stages. The engine's
  // entry points are bound from EngineDll and live and go with it; DbfSession is the one
  // dBase session, open from start-up to shut-down. Folder fields end with '/'.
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

 protected:
  // The window hands in its memo widget once it is built.
  void SetMemo(std::shared_ptr<TMemo> memo) { FMemo = std::move(memo); }
  // A folder of the program folder, with its trailing '/'.
  std::string Folder(const char* name) const { return FProgramFolder + "/" + name + "/"; }

  std::string FProgramFolder;
  std::shared_ptr<Dialogs> FDialogs;
  std::shared_ptr<const Clock> FClock;
  std::shared_ptr<dbase::Env> FFiles;
  std::function<void()> FMessagePump;
  TMessageWait FMessageWait;
  mutable std::chrono::steady_clock::time_point FLastMessages{};  // the last message pass
  std::shared_ptr<TMemo> FMemo;
  int FCloseSignalFd = -1;
  bool FEngineSessionOpen = false;
  bool FEngineSingleRate = false;
  bool FDbfSessionOpen = false;
};

// The field's raw text in the table's current row, blank-padded to its width; "" after a
// message box when the table has no such field.
std::string GetFieldString(Data4 table, const std::string& field, Dialogs& dialogs);

}  // namespace corvanta
