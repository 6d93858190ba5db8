#pragma once
#include <QString>
#include <string>

namespace corvanta {

// The program keeps texts as Windows-1252 bytes; widgets show them decoded. Every byte has a
// character (the five unassigned ones their C1 control), so text round-trips unchanged.
QString FromCp1252(const std::string& bytes);
// Characters outside Windows-1252 become '?'.
std::string ToCp1252(const QString& text);

}  // namespace corvanta
