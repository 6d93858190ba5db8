#pragma once
#include <string>

namespace corvanta {

// The settings file's name, looked up beside the executable (letter case ignored).
inline constexpr const char* kODBCSettingsFile = "RAZERUZ.ini";
// Where the settings file is read when there is none beside the executable.
inline constexpr const char* kODBCSettingsFallback = "/etc/RAZERUZ.ini";

// Reads the data-source name, user name and password of section "ODBC Parameters" (keys
// "DNS Name", "User Name", "Password"; names without regard to case) from "RAZERUZ.ini"
// beside the executable, else from "/etc/RAZERUZ.ini". A missing file, section or key gives
// empty values; nothing is reported. Read anew at every call.
void ReadODBCSettings(std::string& dataSource, std::string& user, std::string& password);
// The same with the executable's folder and the fallback file given.
void ReadODBCSettings(const std::string& programFolder, const std::string& fallbackPath,
                      std::string& dataSource, std::string& user, std::string& password);

}  // namespace corvanta
