// Opening a table by path (".dbf" added only for a file name without a dot) and a field's raw text.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/OpenedTable.h"
#include "rater/Rater.h"
#include "support/Util.h"
#include "testsupport/DbfSession.h"
#include "testsupport/ScriptedDialogs.h"

namespace corvanta::test {
namespace {

class TableAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(session / "bids.2012");
    // Two rows out of name order, and a tag on the name.
    const FieldList fields({"name:C:6", "qty:N:5:0"});
    const Tag4Info tags[] = {{"name", "name", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    for (const std::string& path : {head, session / "bids.2012/v1.2.dbf"}) {
      const Data4 t = d4create(session.handle(), path.c_str(), fields.get(), tags);
      ASSERT_NE(t, 0u) << path;
      for (const char* name : {"bravo", "alpha"}) {
        ASSERT_EQ(d4appendBlank(t), kDbOk);
        replace(t, "name", name);
        replace(t, "qty", "7");
      }
      d4close(t);
    }
  }

  // The name field's raw text of the row the table opened on; "(none)" when it did not open.
  std::string FirstName(const std::string& path, const std::string& tag) {
    TOpenedTable t(TMainRateForm::OpenTable(session.handle(), path, tag));
    return t ? GetFieldString(t.get(), "name", dialogs) : "(none)";
  }

  DbfSession session;
  ScriptedDialogs dialogs;
  std::string head = session / "bids.2012/pb1Head.dbf";
};

TEST_F(TableAccess, OpenTableAddsDbfOnlyToAFileNameWithoutADot) {
  struct Case {
    std::string path;
    const char* tag;
    const char* first;
  };
  const Case cases[] = {
      {session / "bids.2012/pb1Head", "", "bravo "},
      {session / "bids.2012/pb1Head.dbf", "", "bravo "},
      {session / "BIDS.2012/PB1HEAD", "NAME", "alpha "},
      {session / "bids.2012/pb1Head", "name", "alpha "},
      // A dot in the file name keeps the path as it is.
      {session / "bids.2012/v1.2", "", "(none)"},
      {session / "bids.2012/v1.2.dbf", "", "bravo "},
      {session / "bids.2012/pb1Tail", "", "(none)"},
      {session / "bids.2012/pb1Head", "nosuchtag", "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstName(c.path, c.tag), c.first) << c.path << " tag " << c.tag;
  EXPECT_TRUE(dialogs.Calls().empty()) << "opening reports nothing";
}

TEST_F(TableAccess, GetFieldStringGivesTheRawTextOrAMessage) {
  TOpenedTable t(TMainRateForm::OpenTable(session.handle(), head, ""));
  ASSERT_TRUE(t);
  EXPECT_EQ(GetFieldString(t.get(), "QTY", dialogs), "    7");
  EXPECT_EQ(GetFieldString(t.get(), "nosuch", dialogs), "");
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"Field nosuch in " + head + " does not exist"}));
  EXPECT_EQ(dialogs.Calls()[0].caption, "Corvanta ");
}

}  // namespace
}  // namespace corvanta::test
