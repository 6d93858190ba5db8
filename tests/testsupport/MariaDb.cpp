/*
 * Finds the test run's MariaDB server and gives a test its own database on it. Run loads the
 * server's credentials once; TestDatabase then creates a database, loads the schema and points
 * ODBCINI at a private data source, which Connect uses by name. The destructor puts the
 * environment back and drops the database. ODBCINI belongs to the whole process, so the latest
 * object to set it decides what new connections find.
 */
#include "testsupport/MariaDb.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "odbc/ODBCStatement.h"
#include "support/FileSys.h"
#include "support/Format.h"


namespace corvanta::test {

void PinDriverManager() {
  // The static makes the load happen once, and the handle is never closed, which keeps the library
  // in memory.
  static void* const pinned = ::dlopen(kDriverManagerLibrary, RTLD_NOW);
  (void)pinned;
}

std::string SourceDir() {
  return std::filesystem::weakly_canonical(std::filesystem::path(CORVANTA_TEST_FIXTURES) / ".." / "..").string();
}

bool MariaDbServer::Load(const std::string& serverFolder) {
  PinDriverManager();
  std::ifstream in(serverFolder + "/credentials");
  if (!in) return false;
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    // Splits at the first "=" only, so a value may contain the sign: "A=b=c" stores b=c under A.
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  folder = serverFolder;
  user = values["USER"];
  password = values["PASSWORD"];
  socket = values["SOCKET"];
  port = std::atoi(values["PORT"].c_str());
  // A missing key reads as an empty string and a missing port as 0, so an incomplete file counts
  // as no server.
  return !user.empty() && port > 0;
}

const MariaDbServer* MariaDbServer::Run() {
  // Worked out at the first call and kept, null included. The server's folder comes from ODBCINI,
  // which TestDatabase later points at its own file, so looking it up again then would go to the
  // wrong folder.
  static const std::unique_ptr<MariaDbServer> run = [] {
    auto server = std::make_unique<MariaDbServer>();
    const char* ini = std::getenv("ODBCINI");
    if (!ini || !server->Load(FileSys::DirName(ini))) server.reset();
    return server;
  }();
  return run.get();
}

bool MariaDbServer::Admin(const std::string& sql, const std::string& database) const {
  // The client accepts --no-defaults only as its first option.
  std::vector<std::string> argv = {"mariadb", "--no-defaults", "--socket=" + socket, "-u", "root", "-e", sql};
  if (!database.empty()) argv.push_back(database);
  return RunProgram(argv) == 0;
}

bool MariaDbServer::AdminFile(const std::string& path, const std::string& database,
                              const std::string& outputPath) const {
  return RunProgram({"mariadb", "--no-defaults", "--socket=" + socket, "-u", "root", database}, path, outputPath) == 0;
}

std::string MariaDbServer::DataSourceIni(const std::string& name, const std::string& database) const {
  std::ifstream in(folder + "/odbc.ini");
  std::string ini = "[ODBC Data Sources]\n" + name + " = MariaDB Unicode\n\n[" + name + "]\n";
  bool inSource = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("["))
      inSource = line == "[corvanta]";
    else if (inSource && !line.empty())
      ini += (line.starts_with("DATABASE ") ? "DATABASE = " + database : line) + "\n";
  }
  return ini;
}

std::string MariaDbServer::ConnectString(const std::string& database) const {
  return "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=" + std::to_string(port) + ";DATABASE=" + database + ";CHARSET=latin1";
}

TestDatabase::TestDatabase() : server_(MariaDbServer::Run()) {
  PinDriverManager();
  if (!server_) {
    ADD_FAILURE() << "no private MariaDB: ODBCINI must name the odbc.ini of scripts/start-mariadb";
    return;
  }
  static std::atomic<int> counter{0};
  // The process id keeps parallel test processes apart and the counter the objects within one:
  // process 4321 makes t4321_1, then t4321_2.
  name_ = Format("t%d_%d", static_cast<int>(::getpid()), ++counter);
  // Concurrent schema loads of parallel tests can trip over each other's DDL now and then:
  // try again on a fresh database, and show what the client said when it still fails.
  const std::string output = dir_ / "schema.log";
  bool made = false;
  for (int attempt = 0; attempt < 3 && !made; ++attempt) {
    // Clears what a failed attempt left behind, or CREATE DATABASE would fail on the next one.
    server_->Admin("DROP DATABASE IF EXISTS " + name_);
    made = server_->Admin("CREATE DATABASE " + name_) &&
           server_->AdminFile(SourceDir() + "/db/schema.sql", name_, output);
  }
  if (!made) {
    ADD_FAILURE() << "cannot make the test database " << name_ << ": " << ReadFile(output);
    return;
  }
  const std::string ini = dir_ / "odbc.ini";
  WriteFile(ini, server_->DataSourceIni(name_, name_));
  if (const char* previous = std::getenv("ODBCINI")) {
    hadOdbcIni_ = true;
    // Copied into a string, since the setenv below may invalidate the pointer getenv returned.
    previousOdbcIni_ = previous;
  }
  ::setenv("ODBCINI", ini.c_str(), 1);
  // Set last, so an early return above leaves ok() false.
  ok_ = true;
}

TestDatabase::~TestDatabase() {
  if (hadOdbcIni_)
    ::setenv("ODBCINI", previousOdbcIni_.c_str(), 1);
  else
    ::unsetenv("ODBCINI");
  // A connection that still holds a lock on a table makes the drop give up after 10 seconds
  // instead of hanging the run. The name is empty when no server was found.
  if (server_ && !name_.empty()) server_->Admin("SET SESSION lock_wait_timeout = 10; DROP DATABASE IF EXISTS " + name_);
}

std::unique_ptr<TODBC> TestDatabase::Connect(bool manualCommit, TODBCHooks hooks) const {
  auto odbc = std::make_unique<TODBC>(std::move(hooks));
  // A failed connect marks the test as failed but still returns the object, so callers never get
  // null.
  EXPECT_TRUE(odbc->Connect(name_, User(), Password(), "", manualCommit, "", "")) << "cannot connect to " << name_;
  return odbc;
}

std::string QueryValue(TODBC& odbc, const std::string& sql) {
  TODBCStatement statement(odbc, true, false);
  // A statement without a result set has no columns, so there is no first value to read.
  if (!statement.DoSQL(sql) || statement.Columns().Count() == 0) return "";
  return statement.GetString(0);
}

}  // namespace corvanta::test
