/*
 * Reads the data source name, user and password from an ini file. The short overload supplies the
 * program's own folder and the standard fallback path, and the long one does the reading.
 */
#include "odbc/odbcini.h"

#include "support/FileSys.h"
#include "support/IniFile.h"
#include "support/MessLog.h"

namespace corvanta {

void ReadODBCSettings(std::string& dataSource, std::string& user, std::string& password) {
  ReadODBCSettings(FileSys::DirName(ExecutablePath()), kODBCSettingsFallback, dataSource, user,
                   password);
}

void ReadODBCSettings(const std::string& programFolder, const std::string& fallbackPath,
                      std::string& dataSource, std::string& user, std::string& password) {
  std::string path = FileSys::Join(programFolder, kODBCSettingsFile);
  // One file is used whole: a key absent from the program folder's file is not looked up in the
  // fallback.
  if (!FileSys::FileExists(path)) path = fallbackPath;

  const TIniFile ini(path);
  const std::string section = "ODBC Parameters";
  dataSource = ini.ReadString(section, "DNS Name", "");
  user = ini.ReadString(section, "User Name", "");
  password = ini.ReadString(section, "Password", "");
}

}  // namespace corvanta
