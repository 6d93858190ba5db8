/*
 * Builds ODBC connection strings as key=value pairs joined by semicolons. The leading pairs come
 * either from a settings file or from the separate data source, driver and database arguments; the
 * login and the extra text are then appended the same way in both cases.
 */
#include "odbc/ConnectString.h"
#include "support/AsciiCase.h"

#include "odbc/ODBCDef.h"
#include "support/FileSys.h"
#include "support/IniFile.h"

namespace corvanta {

void AddConnectPair(std::string& connectString, const std::string& key, const std::string& value) {
  if (value.empty()) return;
  if (!connectString.empty()) connectString += ";";
  connectString += key + "=" + value;
}

std::string ConnectStringFromFile(const std::string& fileName) {
  if (!FileSys::FileExists(fileName)) return "";
  const TIniFile ini(fileName);
  std::string result;
  for (const std::string& name : ini.ReadSectionKeys("ODBC")) {
    std::string value = ini.ReadString("ODBC", name, "");
    // The key is upper-cased only for the test and written as the file has it: Driver=SQL Server
    // becomes Driver={SQL Server}.
    if (value.find(' ') != std::string::npos && AsciiUpper(name) == "DRIVER") value = "{" + value + "}";
    // Joined here and not by AddConnectPair, which would drop a key whose value is empty.
    if (!result.empty()) result += ";";
    result += name + "=" + value;
  }
  return result;
}

std::string BuildConnectString(const std::string& dataSource, const std::string& user,
                               const std::string& password, const std::string& database,
                               TDriverKind kind, const std::string& driverName,
                               const std::string& extraText) {
  std::string s;
  if (!dataSource.empty() && FileSys::FileExists(dataSource)) s = ConnectStringFromFile(dataSource);
  // Also taken when the file exists but gives no pairs. Source Sales, kind dkOracle, driver Ora,
  // database X and user u without a password end as DSN=Sales;DRIVER={Ora};DBQ=X;UID=u.
  if (s.empty()) {
    AddConnectPair(s, "DSN", dataSource);
    AddConnectPair(s, "DRIVER", "{" + driverName + "}");
    const char* databaseKey = (kind == dkOracle || kind == dkCodeBase) ? "DBQ"
                              : kind == dkFoxPro                       ? "SourceDB"
                                                                       : "Database";
    AddConnectPair(s, databaseKey, database);
  }
  AddConnectPair(s, "UID", user);
  AddConnectPair(s, "PWD", password);
  if (!extraText.empty()) {
    if (!s.empty()) s += ";";
    s += extraText;
  }
  return s;
}

}  // namespace corvanta
