// The engine opens a table, memo or index file only as a regular file of its own: a link in
// the file's own name, or a FIFO, is refused without touching what it names; a linked folder
// on the path is followed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/CodeBase.h"
#include "support/Util.h"
#include "testsupport/DbfSession.h"

namespace corvanta::test {
namespace {

namespace fs = std::filesystem;

// A table "t" with a memo and an index, one row.
void MakeTable(DbfSession& s) {
  FieldList fields({"code:C:4", "notes:M"});
  Data4 t = d4create(s.handle(), (s / "t").c_str(), fields.get(), nullptr);
  ASSERT_NE(t, 0u);
  ASSERT_EQ(d4appendBlank(t), kDbOk);
  replace(t, "code", "A1");
  replace(t, "notes", "kept");
  d4close(t);
  const Tag4Info tags[] = {{"code", "code", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  ASSERT_EQ(CreateIndex(s.handle(), s / "t", tags), kDbOk);
}

std::string Bytes(DbfSession& s) { return ReadFile(s / "t.dbf") + ReadFile(s / "t.fpt") + ReadFile(s / "t.cdx"); }

TEST(DbfLinks, AFileThatIsALinkOrAFifoIsNotOpenedAndAFolderLinkIs) {
  DbfSession s;
  MakeTable(s);
  const std::string before = Bytes(s);
  TempDir other;

  const std::string folderLink = other / "linked";
  fs::create_directory_symlink(s.dir().path(), folderLink);
  Data4 t = mOpen(s.handle(), folderLink + "/t.dbf", "code");
  EXPECT_NE(t, 0u) << "a linked folder is followed";
  d4close(t);

  struct Case {
    const char* what;
    const char* linked;  // the one file of the table in the other folder that is a link
  };
  for (const Case& k : {Case{"table", "t.dbf"}, Case{"memo", "t.fpt"}, Case{"index", "t.cdx"}}) {
    SCOPED_TRACE(k.what);
    const fs::path here = fs::path(other.path()) / k.what;
    fs::create_directory(here);
    for (const char* name : {"t.dbf", "t.fpt", "t.cdx"}) {
      if (std::string(name) == k.linked)
        fs::create_symlink(s / name, here / name);
      else
        fs::copy_file(s / name, here / name);
    }
    EXPECT_EQ(mOpen(s.handle(), here / "t.dbf", ""), 0u);
    // A new table made in place of the linked one leaves the file the link names whole.
    FieldList fields({"code:C:4", "notes:M"});
    if (Data4 made = d4create(s.handle(), (here / "t").c_str(), fields.get(), nullptr)) d4close(made);
  }
  const bool same = Bytes(s) == before;
  EXPECT_TRUE(same);

  // A FIFO in place of the memo file fails the open at once instead of waiting for a writer.
  const fs::path fifo = fs::path(other.path()) / "fifo";
  fs::create_directory(fifo);
  fs::copy_file(s / "t.dbf", fifo / "t.dbf");
  ASSERT_EQ(::mkfifo((fifo / "t.fpt").c_str(), 0600), 0);
  EXPECT_EQ(mOpen(s.handle(), fifo / "t.dbf", ""), 0u);
}

}  // namespace
}  // namespace corvanta::test
