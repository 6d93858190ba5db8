#pragma once
#include <string>

#include "odbc/DriverKind.h"

namespace corvanta {

// Appends key=value to a connection string, after ";" when it is not empty. An empty value
// adds nothing.
void AddConnectPair(std::string& connectString, const std::string& key, const std::string& value);

// The pairs of section "ODBC" of a settings file in file order, joined by ";", each key as
// the file writes it. An empty value stays ("KEY="); a DRIVER value that holds a blank is
// put in braces. Empty for a missing file or section.
std::string ConnectStringFromFile(const std::string& fileName);

// The connection string of a connection's second attempt: the pairs of the file that
// dataSource names when it is an existing file, else DSN, DRIVER={driverName} and the
// database under the kind's key (DBQ for Oracle and CodeBase, SourceDB for FoxPro, else
// Database); then UID and PWD (each left out when empty) and the extra text.
std::string BuildConnectString(const std::string& dataSource, const std::string& user,
                               const std::string& password, const std::string& database,
                               TDriverKind kind, const std::string& driverName,
                               const std::string& extraText);

}  // namespace corvanta
