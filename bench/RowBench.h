#pragma once
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "odbc/ODBC.h"
#include "odbc/ODBCDef.h"

namespace corvanta::bench {

// The baseline of the export's statements: each text through SQLExecDirect on one handle of
// the calling thread, then one commit, straight through the driver manager. False when an
// insert or the commit failed.
inline bool PlainInserts(TODBC& odbc, const std::vector<std::string>& texts) {
  auto& dm = ODBCEntryPoints;
  bool ok = true;
  SQLHSTMT statement = nullptr;
  dm.SQLAllocHandle(SQL_HANDLE_STMT, odbc.Conn(), &statement);
  for (const std::string& text : texts) {
    const SQLRETURN rc = dm.SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
    ok = SQLSucceeded(rc) && ok;
    dm.SQLFreeStmt(statement, SQL_CLOSE);
  }
  ok = SQLSucceeded(dm.SQLEndTran(SQL_HANDLE_DBC, odbc.Conn(), SQL_COMMIT)) && ok;
  dm.SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return ok;
}

// Items and the per_row figure (seconds per row, shown in the time unit) of `rows` rows an
// iteration; per_row is what the benchmarks compare.
inline void ReportPerRow(benchmark::State& state, int rows) {
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["per_row"] = benchmark::Counter(static_cast<double>(state.iterations()) * rows,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace corvanta::bench
