/*
 * Takes words from an SQL text by position alone, without parsing quotes or comments.
 */
#include "odbc/SqlWords.h"
#include "support/AsciiCase.h"

#include "odbc/ODBCDef.h"

namespace corvanta {

// Six characters are taken whatever they hold: "DROP TABLE t" gives "DROP T".
std::string SqlVerb(const std::string& sql) { return TrimControl(AsciiUpper(sql.substr(0, 6))); }

std::string ThirdWord(const std::string& sql) {
  std::size_t from = 0;
  for (int word = 1; word <= 3; ++word) {
    const std::size_t blank = sql.find(' ', from);
    if (blank == std::string::npos) return "";
    if (word == 3) return sql.substr(from, blank - from);
    from = blank + 1;
  }
  return "";
}

}  // namespace corvanta
