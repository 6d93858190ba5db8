#pragma once
#include <memory>
#include <string>
#include <vector>

#include "support/Clock.h"
#include "support/CodeBase.h"
#include "support/dbase/Session.h"
#include "testsupport/DbfFaultEnv.h"
#include "testsupport/TempDir.h"

namespace corvanta::test {

// A dBase session for one test: a temporary folder, a fixed clock (2024-03-05) for the
// header dates, and the fault env under every file the session opens. Closes the session
// (and so every table still open) at the end.
class DbfSession {
 public:
  DbfSession();
  ~DbfSession();
  DbfSession(const DbfSession&) = delete;
  DbfSession& operator=(const DbfSession&) = delete;

  Code4 handle() const { return session_; }
  FaultEnv& env() { return env_; }
  const TempDir& dir() const { return dir_; }
  std::string operator/(const std::string& name) const { return dir_ / name; }

  // Copies a fixture table (and its memo file) from tests/fixtures/dbase into the folder.
  std::string CopyFixture(const std::string& stem);

 private:
  TempDir dir_;
  FaultEnv env_;
  Code4 session_;
};

// A field list for d4create from "NAME:C:20:0" items.
class FieldList {
 public:
  explicit FieldList(const std::vector<std::string>& specs);
  const Field4Info* get() const { return infos_.data(); }

 private:
  std::vector<std::string> names_;
  std::vector<Field4Info> infos_;
};

}  // namespace corvanta::test
