#pragma once
#include <string>

namespace corvanta {

// Appends key=value to a connection string, after ";" when it is not empty. An empty value
// adds nothing.
void AddConnectPair(std::string& connectString, const std::string& key, const std::string& value);

// The pairs of section "ODBC" of a settings file in file order, joined by ";", each key as
// the file writes it. An empty value stays ("KEY="); a DRIVER value that holds a blank is
// put in braces. Empty for a missing file or section.
std::string ConnectStringFromFile(const std::string& fileName);

}  // namespace corvanta
