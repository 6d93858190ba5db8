/*
 * Runs SQL and, when it fails, logs the statement followed by its error records, still returning
 * the failure to the caller.
 */
#include "odbc/ODBCStatement.h"
#include "rater/RaterCore.h"

namespace corvanta {

bool TRaterCore::ExecSqlLogged(TODBCStatement& statement, const std::string& sql) {
  const bool ok = statement.DoSQL(sql);
  if (!ok) LogFailedSql(statement, sql);
  return ok;
}

void TRaterCore::LogFailedSql(TODBCStatement& statement, const std::string& sql) {
  Log->Add(sql);
  std::string text;
  for (SQLSMALLINT record = 1; statement.GetErrorText(record, text); ++record) {
    std::string line;
    // Dropping CR and blanking LF keeps each record on one log line.
    for (char c : text)
      if (c != '\r') line += c == '\n' ? ' ' : c;
    Log->Add(line);
  }
  Log->Flush("");
}

}  // namespace corvanta
