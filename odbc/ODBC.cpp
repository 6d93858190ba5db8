#include "odbc/ODBC.h"
#include "support/AsciiCase.h"

#include <algorithm>

#include "odbc/ConnectString.h"
#include "odbc/Diagnostics.h"
#include "odbc/ODBCStatement.h"
#include "odbc/PlatformHooks.h"
#include "support/MessLog.h"

namespace corvanta {

std::unique_ptr<TODBC> GlobalODBC;

namespace {

auto& dm = ODBCEntryPoints;

}  // namespace

TODBC::TODBC(const std::string& driverManager) {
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
  if (!FEnv || !SQLSucceeded(dm.SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FConn))) {
    FConn = nullptr;
    return false;
  }
  CheckError(dm.SQLSetConnectAttr(FConn, SQL_ATTR_LOGIN_TIMEOUT, SQLIntegerAttr(5), 0));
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

  SQLRETURN rc = SQL_ERROR;
  if (!dataSource.empty()) {
    auto text = [](const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); };
    rc = dm.SQLConnect(FConn, text(dataSource), SQL_NTS, text(user), SQL_NTS, text(password), SQL_NTS);
  }
  if (SQLSucceeded(rc)) {
    std::string lookup = dataSource.substr(0, 1023);
    ListDataSources(false, nullptr, &lookup);
    FConnectString = lookup;
  } else {
    rc = ConnectByString(dataSource, user, password, database, driverName, extraText);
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

SQLRETURN TODBC::ConnectByString(const std::string& dataSource, const std::string& user,
                                 const std::string& password, const std::string& database,
                                 const std::string& driverName, const std::string& extraText) {
  std::string s =
      BuildConnectString(dataSource, user, password, database, FDriverKind, driverName, extraText);

  constexpr SQLSMALLINT kOutSize = 1023;
  SQLCHAR out[kOutSize] = {};
  SQLSMALLINT outLength = 0;
  const SQLRETURN rc = dm.SQLDriverConnect(FConn, nullptr, reinterpret_cast<SQLCHAR*>(s.data()), SQL_NTS,
                                           out, kOutSize, &outLength, SQL_DRIVER_NOPROMPT);
  const auto length = std::clamp<SQLSMALLINT>(outLength, 0, kOutSize - 1);
  FConnectString.assign(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
  return rc;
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
  if (!FConnected) return;
  EndTransaction(true);
  CheckError(dm.SQLDisconnect(FConn));
  CheckError(dm.SQLFreeHandle(SQL_HANDLE_DBC, FConn));
  FConn = nullptr;
  FConnected = false;
  FConnectionLost = false;
}

bool TODBC::EndTransaction(bool commit) {
  if (!FConnected) return true;
  return SQLSucceeded(dm.SQLEndTran(SQL_HANDLE_DBC, FConn, commit ? SQL_COMMIT : SQL_ROLLBACK));
}

void TODBC::CheckError(SQLRETURN rc) {
  if (!FReportErrors || SQLSucceeded(rc)) return;
  std::string text;
  for (SQLSMALLINT record = 1; GetErrorText(record, text); ++record) {
    if (FLog)
      FLog->Flush(text);
    else
      ShowErrorDialog("ODBC Error: " + text);
  }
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
