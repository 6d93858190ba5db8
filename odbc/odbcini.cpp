#include "odbc/odbcini.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION  // Debian's header keeps the template bodies behind this
#include <SimpleIni.h>

#include "support/FileSys.h"
#include "support/MessLog.h"

namespace corvanta {

void ReadODBCSettings(std::string& dataSource, std::string& user, std::string& password) {
  ReadODBCSettings(FileSys::DirName(ExecutablePath()), kODBCSettingsFallback, dataSource, user,
                   password);
}

void ReadODBCSettings(const std::string& programFolder, const std::string& fallbackPath,
                      std::string& dataSource, std::string& user, std::string& password) {
  std::string path = FileSys::Join(programFolder, kODBCSettingsFile);
  if (!FileSys::FileExists(path)) path = fallbackPath;

  CSimpleIniA ini{/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false};
  std::string text;
  if (FileSys::ReadAll(path, text)) ini.LoadData(text.data(), text.size());
  const char* section = "ODBC Parameters";
  dataSource = ini.GetValue(section, "DNS Name", "");
  user = ini.GetValue(section, "User Name", "");
  password = ini.GetValue(section, "Password", "");
}

}  // namespace corvanta
