#pragma once
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "testsupport/MariaDb.h"
#include "testsupport/TempDir.h"

namespace corvanta::bench {

// A database of the benchmark's own for the whole run, made from the schema and any further
// SQL files of the source tree, in the server that ODBCINI names or, without one, in a
// private server started for the run and stopped with it.
class BenchServer {
 public:
  BenchServer(std::string database, const std::vector<std::string>& sqlFiles = {}) : name_(std::move(database)) {
    using namespace corvanta::test;
    PinDriverManager();
    const char* ini = std::getenv("ODBCINI");
    if (!ini || !server_.Load(std::string(ini).substr(0, std::string(ini).rfind('/')))) {
      folder_ = dir_ / "server";
      if (RunProgram({SourceDir() + "/scripts/start-mariadb", folder_}) != 0 || !server_.Load(folder_))
        throw std::runtime_error("cannot start a private MariaDB");
    }
    server_.Admin("DROP DATABASE IF EXISTS " + name_);
    bool made = server_.Admin("CREATE DATABASE " + name_) && server_.AdminFile(SourceDir() + "/db/schema.sql", name_);
    for (const std::string& file : sqlFiles) made = made && server_.AdminFile(SourceDir() + "/" + file, name_);
    if (!made) throw std::runtime_error("cannot make the benchmark database");
  }
  ~BenchServer() {
    server_.Admin("DROP DATABASE IF EXISTS " + name_);
    if (!folder_.empty()) test::RunProgram({test::SourceDir() + "/scripts/stop-mariadb", folder_});
  }
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;

  const test::MariaDbServer& server() const { return server_; }
  const std::string& Name() const { return name_; }
  // A temporary folder that lives as long as the database.
  const test::TempDir& dir() const { return dir_; }
  bool Admin(const std::string& sql) const { return server_.Admin(sql, name_); }

 private:
  test::TempDir dir_;
  test::MariaDbServer server_;
  std::string folder_;
  std::string name_;
};

}  // namespace corvanta::bench
