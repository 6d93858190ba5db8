#include "odbc/ODBC.h"
#include "support/AsciiCase.h"

#include <algorithm>
#include <system_error>

#include "odbc/ConnectString.h"
#include "odbc/Diagnostics.h"
#include "odbc/ODBCStatement.h"
#include "support/MessLog.h"

namespace corvanta {

std::unique_ptr<TODBC> GlobalODBC;

namespace {

auto& dm = ODBCEntryPoints;

// How long a connect attempt may take, as the driver is asked to keep it.
constexpr std::chrono::seconds kLoginTimeout{5};
// While the driver works without a message wait, HandleMessages runs at least this often.
constexpr std::chrono::milliseconds kMessageInterval{20};
// With one, the window is served at least this often, and at once while a statement is slow.
constexpr std::chrono::milliseconds kWindowInterval{10};

SQLCHAR* Text(const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); }

}  // namespace

TODBC::TODBC(TODBCHooks hooks, const std::string& driverManager) : FHooks(std::move(hooks)) {
  if (!LoadODBC(driverManager)) return;
  FLibrary = ODBCLibrary;
  if (!SQLSucceeded(dm.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv))) {
    FEnv = nullptr;
    return;
  }
  dm.SQLSetEnvAttr(FEnv, SQL_ATTR_ODBC_VERSION, SQLIntegerAttr(SQL_OV_ODBC3), 0);
}

TODBC::~TODBC() {
  Disconnect();
  FStatements.clear();
  if (FEnv) {
    CheckError(dm.SQLFreeHandle(SQL_HANDLE_ENV, FEnv));
    FEnv = nullptr;
  }
  if (FLibrary) ReleaseODBC(FLibrary);
  FLibrary = nullptr;
}

void TODBC::DetectDriverKind(const std::string& text) { FDriverKind = DriverKindFromText(text, FDriverKind); }

std::string TODBC::ConnectStringFromFile(const std::string& fileName) {
  return corvanta::ConnectStringFromFile(fileName);
}

bool TODBC::Connect(const std::string& dataSource, const std::string& user,
                    const std::string& password, const std::string& database, bool manualCommit,
                    const std::string& driverName, const std::string& extraText) {
  if (FConnected) return true;
  if (!Loaded()) return false;
  if (dataSource.empty() && driverName.empty()) {
    FDriverKind = dkUnknown;
    return false;
  }
  if (!FEnv || !SQLSucceeded(dm.SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FConn))) {
    FConn = nullptr;
    return false;
  }
  CheckError(dm.SQLSetConnectAttr(FConn, SQL_ATTR_LOGIN_TIMEOUT, SQLIntegerAttr(kLoginTimeout.count()), 0));
  DetectDriverKind(driverName);
  if (!database.empty() && FDriverKind != dkCodeBase)
    CheckError(dm.SQLSetConnectAttr(FConn, SQL_ATTR_CURRENT_CATALOG,
                                    const_cast<char*>(database.c_str()), SQL_NTS));
  dm.SQLSetConnectAttr(FConn, SQL_ATTR_METADATA_ID, SQLIntegerAttr(SQL_FALSE), SQL_IS_UINTEGER);
  if (manualCommit)
    CheckError(dm.SQLSetConnectAttr(FConn, SQL_ATTR_AUTOCOMMIT, SQLIntegerAttr(SQL_AUTOCOMMIT_OFF),
                                    SQL_IS_INTEGER));
  CheckError(dm.SQLSetConnectAttr(FConn, SQL_ATTR_ODBC_CURSORS, SQLIntegerAttr(SQL_CUR_USE_IF_NEEDED),
                                  SQL_IS_INTEGER));

  // The attempts run on the worker, which is awaited: it may use this call's texts.
  const auto start = std::chrono::steady_clock::now();
  SQLRETURN rc = SQL_ERROR;
  if (!dataSource.empty()) {
    rc = static_cast<SQLRETURN>(RunServingWindow([&] {
      return dm.SQLConnect(FConn, Text(dataSource), SQL_NTS, Text(user), SQL_NTS, Text(password), SQL_NTS);
    }, {}));
  }
  if (SQLSucceeded(rc)) {
    std::string lookup = dataSource.substr(0, 1023);
    ListDataSources(false, nullptr, &lookup);
    FConnectString = lookup;
  } else if (std::chrono::steady_clock::now() - start < kLoginTimeout * 4 / 5) {
    // (A first attempt that used up most of the login time-out met a server that does not
    // answer; a second one would wait as long again.)
    const std::string s =
        BuildConnectString(dataSource, user, password, database, FDriverKind, driverName, extraText);
    constexpr SQLSMALLINT kOutSize = 1023;
    SQLCHAR out[kOutSize] = {};
    SQLSMALLINT outLength = 0;
    rc = static_cast<SQLRETURN>(RunServingWindow([&] {
      return dm.SQLDriverConnect(FConn, nullptr, Text(s), SQL_NTS, out, kOutSize, &outLength, SQL_DRIVER_NOPROMPT);
    }, {}));
    const auto length = std::clamp<SQLSMALLINT>(outLength, 0, kOutSize - 1);
    FConnectString.assign(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
  }

  if (!SQLSucceeded(rc)) {
    FDriverKind = dkUnknown;
    CheckError(rc);
    dm.SQLFreeHandle(SQL_HANDLE_DBC, FConn);
    FConn = nullptr;
    return false;
  }
  DetectDriverKind(FConnectString);
  ReadCapabilities();
  FConnected = true;
  FConnectionLost = false;
  return true;
}

void TODBC::ReadCapabilities() {
  SQLUSMALLINT usage = 0;
  CheckError(dm.SQLGetInfo(FConn, SQL_FILE_USAGE, &usage, sizeof usage, nullptr));
  if (usage <= 2) FFileUsage = static_cast<std::uint8_t>(usage);

  SQLUSMALLINT location = 0;
  CheckError(dm.SQLGetInfo(FConn, SQL_CATALOG_LOCATION, &location, sizeof location, nullptr));
  FCatalogAtStart = location != SQL_CL_END;

  SQLCHAR separator[5] = {};
  const SQLRETURN rc = dm.SQLGetInfo(FConn, SQL_CATALOG_NAME_SEPARATOR, separator, sizeof separator, nullptr);
  CheckError(rc);
  FCatalogSeparator = SQLSucceeded(rc) ? BufferText(separator, 4) : "";

  // One value serves all three queries: a failed later query leaves the earlier answer.
  SQLUINTEGER value = 0;
  CheckError(dm.SQLGetInfo(FConn, SQL_GETDATA_EXTENSIONS, &value, sizeof value, nullptr));
  const bool anyColumnAnyOrder = (value & SQL_GD_ANY_COLUMN) && (value & SQL_GD_ANY_ORDER);
  FBindColumns = !anyColumnAnyOrder;
  if (!anyColumnAnyOrder) return;

  CheckError(dm.SQLGetInfo(FConn, SQL_SCROLL_OPTIONS, &value, sizeof value, nullptr));
  SQLUSMALLINT attributes = SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1;
  if (value & SQL_SO_DYNAMIC)
    attributes = SQL_DYNAMIC_CURSOR_ATTRIBUTES1;
  else if ((value & SQL_SO_KEYSET_DRIVEN) && FDriverKind != dkOracle && FDriverKind != dkMySQL)
    attributes = SQL_KEYSET_CURSOR_ATTRIBUTES1;
  CheckError(dm.SQLGetInfo(FConn, attributes, &value, sizeof value, nullptr));
  FBindColumns = !(value & SQL_CA1_POS_REFRESH);
}

void TODBC::ListDataSources(bool namesWanted, std::vector<std::string>* list, std::string* lookup) {
  if (list) list->clear();
  if (!FEnv) return;
  SQLCHAR name[255], description[255];
  SQLSMALLINT nameLength = 0, descriptionLength = 0;
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
    name[0] = description[0] = 0;
    const SQLRETURN rc = dm.SQLDataSources(FEnv, direction, name, sizeof name, &nameLength, description,
                                           sizeof description, &descriptionLength);
    if (!SQLSucceeded(rc)) break;
    const std::string n = BufferText(name, 254), d = BufferText(description, 254);
    if (lookup) {
      if (n == *lookup) {
        *lookup = d;
        break;
      }
    } else if (list) {
      list->push_back(namesWanted ? n : d);
    }
  }
}

void TODBC::Disconnect() {
  for (TODBCStatement* statement : FStatements)
    if (statement) statement->Detach();
  if (!FConnected) {
    FUnseenPosts = false;
    return;
  }
  // Commits, unless posted results nobody took are in the transaction: it rolls back then.
  EndTransaction(true);
  CheckError(dm.SQLDisconnect(FConn));
  CheckError(dm.SQLFreeHandle(SQL_HANDLE_DBC, FConn));
  FConn = nullptr;
  FConnected = false;
  FConnectionLost = false;
}

bool TODBC::EndTransaction(bool commit) {
  if (!FConnected) return true;
  for (TODBCStatement* statement : FStatements)
    if (statement) statement->DropPosted();
  Settle();
  const bool unseen = FUnseenPosts;
  FUnseenPosts = false;
  if (unseen && commit) {
    dm.SQLEndTran(SQL_HANDLE_DBC, FConn, SQL_ROLLBACK);
    return false;
  }
  return SQLSucceeded(dm.SQLEndTran(SQL_HANDLE_DBC, FConn, commit ? SQL_COMMIT : SQL_ROLLBACK));
}

TMyThread* TODBC::Worker() {
  if (FWorker) return FWorker.get();
  try {
    // The worker wakes the window's wait only when the interface thread sleeps in it.
    FWorker = std::make_unique<TMyThread>(FHooks.MessageWait.Wake);
  } catch (const std::system_error&) {
    return nullptr;  // no worker could be made: nothing runs
  }
  return FWorker.get();
}

void TODBC::WaitServingWindow(std::uint64_t count, const std::function<void()>& whileWaiting) {
  TMyThread& worker = *FWorker;
  using Clock = std::chrono::steady_clock;
  const TMessageWait& wait = FHooks.MessageWait;
  if (wait) {
    // A wait sleeps on the worker's signal until its calls are in or until the window is due
    // (a pass through the event loop costs more than a local round trip); one that still
    // waits then sleeps in the window's wait, which a message or the worker's wake-up ends.
    if (worker.WaitUntil(count, FLastMessages + kWindowInterval)) return;
    while (!worker.ArmWake(count)) {
      wait.Wait();
      FLastMessages = Clock::now();
      if (whileWaiting && !worker.Reached(count)) whileWaiting();
    }
    worker.Disarm();
    return;
  }
  for (bool done = false;;) {
    done = worker.WaitUntil(count, FLastMessages + kMessageInterval);
    // Served by the clock, not per call: fast statements in a row still let the window in
    // every interval, and pay for a message pass only that often.
    if (Clock::now() - FLastMessages >= kMessageInterval) {
      FHooks.Pump();
      FLastMessages = Clock::now();
      if (!done && whileWaiting) whileWaiting();
    }
    if (done) break;
  }
}

void TODBC::Settle() {
  if (!FWorker) return;
  // What a held failure kept is given up: the call at hand needs the driver. Whether it
  // ended the transaction is read first, since the calls behind it would run in a new one.
  const auto release = [this] {
    if (FWorker->Held())
      for (TODBCStatement* statement : FStatements)
        if (statement) statement->NoteHeldFailure();
    FWorker->Release();
  };
  while (FWorker->Completed() < FWorker->Posted()) {
    release();
    WaitServingWindow(FWorker->Posted(), {});
  }
  release();
}

std::int32_t TODBC::RunServingWindow(TMyThread::Call call, const std::function<void()>& whileWaiting) {
  TMyThread* worker = Worker();
  if (!worker) return SQL_ERROR;
  Settle();
  const std::uint64_t ticket = worker->Post(std::move(call));
  WaitServingWindow(ticket, whileWaiting);
  return worker->Result();
}

void TODBC::Report(SQLRETURN rc, const char* caption, const std::function<bool(SQLSMALLINT, std::string&)>& text) {
  if (!FReportErrors || SQLSucceeded(rc)) return;
  std::string line;
  for (SQLSMALLINT record = 1; text(record, line); ++record) {
    if (FLog)
      FLog->Flush(line);
    else
      FHooks.Error(caption + line);
  }
}

void TODBC::CheckError(SQLRETURN rc) {
  Report(rc, "ODBC Error: ", [this](SQLSMALLINT record, std::string& text) { return GetErrorText(record, text); });
}

bool TODBC::GetErrorText(SQLSMALLINT record, std::string& text) {
  text.clear();
  if (!FConn) return false;
  std::string state, message;
  const SQLRETURN rc = ReadDiagRecord(SQL_HANDLE_DBC, FConn, record, state, message);
  const bool result = SQLSucceeded(rc) && state != "IM001";
  if (result) text = message + ". State:  " + state;
  CheckConnectionLost(state, text);
  return result;
}

void TODBC::CheckConnectionLost(const std::string& state, const std::string& message) {
  if (FConnectionLost) return;
  static const char* const kLostStates[] = {"08001", "08002", "08003", "08004",
                                            "08005", "08006", "08007", "08S01"};
  for (const char* lost : kLostStates)
    if (state == lost) {
      FConnectionLost = true;
      return;
    }
  if (AsciiUpper(message).find("UNABLE TO COMPLETE NETWORK REQUEST TO HOST") != std::string::npos)
    FConnectionLost = true;
}

}  // namespace corvanta
