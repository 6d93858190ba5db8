/*
 * Maps free text, such as a driver's name, to a database kind by searching a lower-cased copy of
 * it for the keywords of a fixed table.
 */
#include "odbc/DriverKind.h"
#include "support/AsciiCase.h"

#include "support/FileSys.h"

namespace corvanta {

TDriverKind DriverKindFromText(const std::string& text, TDriverKind current) {
  struct Keyword {
    const char* word;
    TDriverKind kind;
  };
  // Words must be in lower case to match. Row order decides when several occur: text with both
  // mysql and oracle gives dkOracle.
  static constexpr Keyword kKeywords[] = {
      {"oracle", dkOracle},         {"firebird", dkFirebird},
      {"mysql", dkMySQL},           {"sql server", dkSQLServer},
      {"sql native client", dkSQLServer}, {"codebase", dkCodeBase},
      {"foxpro", dkFoxPro},         {"dbf", dkFoxPro},
      {"access", dkAccess},         {"excel", dkExcel},
  };
  const std::string lower = AsciiLower(text);
  for (const Keyword& k : kKeywords)
    if (lower.find(k.word) != std::string::npos) return k.kind;
  return current;
}

}  // namespace corvanta
