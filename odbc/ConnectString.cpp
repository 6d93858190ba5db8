#include "odbc/ConnectString.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION  // Debian's header keeps the template bodies behind this
#include <SimpleIni.h>

#include <list>

#include "odbc/ODBCDef.h"
#include "support/FileSys.h"

namespace corvanta {

void AddConnectPair(std::string& connectString, const std::string& key, const std::string& value) {
  if (value.empty()) return;
  if (!connectString.empty()) connectString += ";";
  connectString += key + "=" + value;
}

std::string ConnectStringFromFile(const std::string& fileName) {
  std::string text;
  if (!FileSys::ReadAll(fileName, text)) return "";
  CSimpleIniA ini{/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false};
  if (ini.LoadData(text.data(), text.size()) < 0) return "";

  std::list<CSimpleIniA::Entry> keys;
  ini.GetAllKeys("ODBC", keys);
  keys.sort(CSimpleIniA::Entry::LoadOrder());
  std::string result;
  for (const auto& key : keys) {
    const std::string name = key.pItem;
    std::string value = ini.GetValue("ODBC", key.pItem, "");
    if (value.find(' ') != std::string::npos && UpperAscii(name) == "DRIVER") value = "{" + value + "}";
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
