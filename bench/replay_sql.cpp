// replay_sql DSN USER PASSWORD FILE: the baseline of the whole-cycle scenario. Connects to
// the data source with plain ODBC calls (the same driver manager, driver and character set
// as the program, autocommit off), runs every statement of FILE in order on one statement
// handle of this one thread, fetching every row of each result, commits once and
// disconnects. FILE holds one statement a line, hex-encoded (the bytes as the server
// received them). Prints one line of JSON: seconds of the connect, and wall and processor
// seconds (all threads of the process) of the statements with the commit.
#include <sql.h>
#include <sqlext.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadStatements(const char* path, std::vector<std::string>& out) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    std::string text;
    for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
      const int hi = Hex(line[i]), lo = Hex(line[i + 1]);
      if (hi < 0 || lo < 0) return false;
      text.push_back(static_cast<char>(hi * 16 + lo));
    }
    out.push_back(std::move(text));
  }
  return true;
}

double Cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& v) { return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

SQLCHAR* Text(const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: replay_sql DSN USER PASSWORD FILE\n");
    return 2;
  }
  std::vector<std::string> statements;
  if (!ReadStatements(argv[4], statements)) {
    std::fprintf(stderr, "replay_sql: cannot read %s\n", argv[4]);
    return 1;
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  SQLHENV env = nullptr;
  SQLHDBC dbc = nullptr;
  SQLHSTMT stmt = nullptr;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_INTEGER);
  const std::string dsn = argv[1], user = argv[2], password = argv[3];
  if (!Ok(SQLConnect(dbc, Text(dsn), SQL_NTS, Text(user), SQL_NTS, Text(password), SQL_NTS))) {
    std::fprintf(stderr, "replay_sql: cannot connect to %s\n", argv[1]);
    return 1;
  }
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  const auto connected = Clock::now();
  const double cpuConnected = Cpu();
  long failed = 0, rows = 0;
  char value[4096];
  for (const std::string& sql : statements) {
    const SQLRETURN rc = SQLExecDirect(stmt, Text(sql), SQL_NTS);
    if (!Ok(rc) && rc != SQL_NO_DATA) ++failed;
    SQLSMALLINT columns = 0;
    if (Ok(rc) && Ok(SQLNumResultCols(stmt, &columns)) && columns > 0) {
      while (Ok(SQLFetch(stmt))) {
        ++rows;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
          SQLLEN length = 0;
          SQLGetData(stmt, c, SQL_C_CHAR, value, sizeof value, &length);
        }
      }
    }
    SQLFreeStmt(stmt, SQL_CLOSE);
  }
  const bool committed = Ok(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT));
  const auto done = Clock::now();
  const double cpuDone = Cpu();
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  std::printf("{\"statements\": %zu, \"failed\": %ld, \"rows\": %ld, \"committed\": %s, \"connect_s\": %.4f, "
              "\"run_s\": %.4f, \"run_cpu_s\": %.4f}\n",
              statements.size(), failed, rows, committed ? "true" : "false", seconds(connected - start),
              seconds(done - connected), cpuDone - cpuConnected);
  return committed ? 0 : 1;
}
