/*
 * Prepares a dBase session on a temporary folder and builds field lists for creating tables in it.
 * The session gets its env and clock in the constructor, before a test can open a table.
 */
#include "testsupport/DbfSession.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/FileSys.h"
#include "support/Util.h"

namespace corvanta::test {

DbfSession::DbfSession() : session_(OpenData()) {
  code4setEnv(session_, &env_);
  code4setClock(session_, std::make_shared<ManualClock>(MakeLocalTime(2024, 3, 5)));
}

// Runs before the members are destroyed, so the env is still there while the session closes its
// files.
DbfSession::~DbfSession() { CloseData(session_); }

std::string DbfSession::CopyFixture(const std::string& stem) {
  const std::string from = std::string(CORVANTA_TEST_FIXTURES) + "/dbase/";
  for (const char* ext : {".dbf", ".fpt", ".dbt", ".cdx"}) {
    if (FileSys::FileExists(from + stem + ext)) {
      EXPECT_TRUE(FileSys::CopyFile(from + stem + ext, dir_ / (stem + ext), false));
    }
  }
  return dir_ / stem;
}

FieldList::FieldList(const std::vector<std::string>& specs) {
  names_.reserve(specs.size());
  for (const auto& spec : specs) {
    std::stringstream in(spec);
    std::string name, type, len, dec;
    std::getline(in, name, ':');
    std::getline(in, type, ':');
    std::getline(in, len, ':');
    std::getline(in, dec, ':');
    names_.push_back(name);
    // "AMOUNT:N:10:2" gives type N, length 10 and 2 decimals; a bare "NAME" gives type C with
    // zeros.
    infos_.push_back(Field4Info{nullptr, type.empty() ? 'C' : type[0], static_cast<std::uint16_t>(len.empty() ? 0 : std::stoi(len)),
                                static_cast<std::uint16_t>(dec.empty() ? 0 : std::stoi(dec)), 0});
  }
  // The pointers are taken only when names_ is complete, since growing the vector could move the
  // strings.
  for (std::size_t i = 0; i < names_.size(); ++i) infos_[i].name = names_[i].c_str();
  infos_.push_back(Field4Info{nullptr, 0, 0, 0, 0});
}

}  // namespace corvanta::test
