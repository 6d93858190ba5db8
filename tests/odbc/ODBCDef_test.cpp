#include "odbc/ODBCDef.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "odbc/ODBC.h"
#include "odbc/ODBCStatement.h"

using namespace corvanta;

namespace {

bool IsLoaded(const std::string& library) {
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

bool AllBound(const TODBCEntryPoints& table) {
  int bound = 0;
#define CORVANTA_COUNT(name) bound += table.name != nullptr;
  CORVANTA_ODBC_ENTRY_POINTS(CORVANTA_COUNT)
#undef CORVANTA_COUNT
  return bound == kODBCEntryPointCount;
}

// MariaDB's driver exports the ODBC functions of a driver, which are all of the driver
// manager's but SQLDrivers and SQLDataSources: a real library that lacks entry points the
// program never calls.
std::string DriverWithoutSQLDrivers() {
  for (const auto& dir : std::filesystem::directory_iterator("/usr/lib")) {
    const auto candidate = dir.path() / "odbc" / "libmaodbc.so";
    if (std::filesystem::exists(candidate)) return candidate.string();
  }
  return "";
}

}  // namespace

// These run first and in order: nothing in this process may have loaded the driver manager
// before, so that its release can be seen.
TEST(LoadODBC, MissingLibraryFailsAndChangesNothing) {
  const TODBCEntryPoints before = ODBCEntryPoints;
  void* libraryBefore = ODBCLibrary;
  EXPECT_FALSE(LoadODBC("libcorvanta-no-such-odbc.so.2"));
  EXPECT_TRUE(ODBCEntryPoints == before);
  EXPECT_EQ(ODBCLibrary, libraryBefore);

  // A connection object without the library refuses everything and frees nothing.
  TODBC odbc({}, "libcorvanta-no-such-odbc.so.2");
  EXPECT_FALSE(odbc.Loaded());
  EXPECT_FALSE(odbc.Connect("corvanta", "u", "p", "", true, "", ""));
  EXPECT_TRUE(odbc.EndTransaction(false));
  std::string text;
  EXPECT_FALSE(odbc.GetErrorText(1, text));
  TODBCStatement statement(odbc, false, false);
  EXPECT_FALSE(statement.Allocated());
  EXPECT_TRUE(odbc.Statements().empty());
  EXPECT_FALSE(statement.DoSQL("select 1 from dual"));
}

TEST(LoadODBC, LibraryWithoutOneEntryPointIsReleased) {
  const std::string driver = DriverWithoutSQLDrivers();
  ASSERT_FALSE(driver.empty()) << "MariaDB's ODBC driver is not installed";
  ASSERT_FALSE(IsLoaded(driver));
  const TODBCEntryPoints before = ODBCEntryPoints;

  EXPECT_FALSE(LoadODBC(driver));
  EXPECT_EQ(ODBCLibrary, nullptr);
  EXPECT_FALSE(IsLoaded(driver));
  EXPECT_TRUE(ODBCEntryPoints == before) << "a failed load must not leave addresses into a released library";
}

TEST(LoadODBC, EveryConnectionHoldsOneLoadUntilItIsDestroyed) {
#if defined(__SANITIZE_ADDRESS__)
  // The driver manager keeps a few blocks for the process; once it is unloaded the leak
  // checker can no longer name it for its suppression.
  __lsan::ScopedDisabler driverManagerBlocks;
#endif
  ASSERT_FALSE(IsLoaded(kDriverManagerLibrary)) << "the program must not link the driver manager";
  auto first = std::make_unique<TODBC>();
  ASSERT_TRUE(first->Loaded());
  EXPECT_TRUE(AllBound(ODBCEntryPoints));
  EXPECT_NE(first->Env(), nullptr);
  {
    TODBC second;
    EXPECT_TRUE(second.Loaded());
  }
  // The first connection's load keeps the library, and its environment still answers.
  EXPECT_TRUE(IsLoaded(kDriverManagerLibrary));
  SQLINTEGER version = 0;
  EXPECT_TRUE(SQLSucceeded(ODBCEntryPoints.SQLGetEnvAttr(first->Env(), SQL_ATTR_ODBC_VERSION, &version, 0, nullptr)));
  EXPECT_EQ(version, SQL_OV_ODBC3);

  first.reset();
  EXPECT_FALSE(IsLoaded(kDriverManagerLibrary)) << "every load is released exactly once";
}

TEST(BufToStr, TakesTheTextUpToTheFirstZeroTrimmed) {
  struct Case {
    TodBytes buffer;
    std::string expected;
  };
  const Case cases[] = {
      {{' ', ' ', 'w', 'o', 'r', 'd', ' ', 0, 'x', 'y'}, "word"},
      {{'\t', 'a', ' ', 'b', '\r', '\n'}, "a b"},  // no zero byte: every byte, trimmed
      {{}, ""},
      {{0, 'h', 'i'}, ""},
      {{' ', 0x01, 0x1F, ' '}, ""},
      {{0xE9, 't', 0xE9}, "\xE9t\xE9"},  // single-byte text stays as it is
  };
  for (const Case& c : cases) EXPECT_EQ(BufToStr(c.buffer), c.expected);
}
