/*
 * Exercises the file functions in a real temporary folder whose file system keeps upper and lower
 * case apart. Names are found whatever their case, and a write puts a whole new file in place or
 * leaves the old one as it was. The tests mostly set files up with plain helpers, act through
 * another spelling, then read the exact name back and list the folder to show that no second or
 * temporary file appeared. Those that compare permissions fix the umask first and restore it at
 * the end.
 */
#include "support/FileSys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempDir.h"

namespace fs = corvanta::FileSys;
using corvanta::test::ReadFile;
using corvanta::test::TempDir;
using corvanta::test::WriteFile;

TEST(FileSys, ExistingNameOfAnyCaseIsThatFile) {
  TempDir dir;
  WriteFile(dir / "Recv/BID7Head.DBF", "head");
  EXPECT_TRUE(fs::FileExists(dir / "recv/bid7head.dbf"));
  // The folder and the file name are both corrected to the spelling on disk, not just the last
  // part of the path.
  EXPECT_EQ(fs::Resolve(dir / "RECV/bid7head.dbf"), dir / "Recv/BID7Head.DBF");
  std::string data;
  ASSERT_TRUE(fs::ReadAll(dir / "recv/Bid7Head.dbf", data));
  EXPECT_EQ(data, "head");
  // A name that matches nothing is taken as given, under the resolved folder.
  EXPECT_EQ(fs::Resolve(dir / "recv/NewFile.txt"), dir / "Recv/NewFile.txt");
  EXPECT_FALSE(fs::FileExists(dir / "recv/NewFile.txt"));
  EXPECT_TRUE(fs::DirectoryExists(dir / "RECV"));
  EXPECT_FALSE(fs::FileExists(dir / "RECV"));
}

TEST(FileSys, TwoNamesDifferingInCase) {
  TempDir dir;
  WriteFile(dir / "data.dbf", "lower");
  WriteFile(dir / "DATA.dbf", "upper");
  // An exact match wins; otherwise the first in byte order ("DATA.dbf" < "data.dbf").
  EXPECT_EQ(fs::Resolve(dir / "data.dbf"), dir / "data.dbf");
  EXPECT_EQ(fs::Resolve(dir / "DATA.dbf"), dir / "DATA.dbf");
  EXPECT_EQ(fs::Resolve(dir / "Data.DBF"), dir / "DATA.dbf");
}

TEST(FileSys, CopyMoveDeleteThroughAnyCase) {
  TempDir dir;
  WriteFile(dir / "A.DMT", "content");
  WriteFile(dir / "target.DBF", "old");
  // The last argument true means the copy fails if the target exists, and target.DBF counts as
  // that target although it is spelled differently.
  EXPECT_FALSE(fs::CopyFile(dir / "a.dmt", dir / "TARGET.dbf", true));
  EXPECT_EQ(ReadFile(dir / "target.DBF"), "old");
  ASSERT_TRUE(fs::CopyFile(dir / "a.dmt", dir / "backup.dmt", true));
  EXPECT_EQ(ReadFile(dir / "backup.dmt"), "content");

  // The flag has the opposite sense to the one of CopyFile: here true permits replacing the target
  // and false forbids it.
  EXPECT_FALSE(fs::MoveFile(dir / "a.dmt", dir / "Target.dbf", false));
  ASSERT_TRUE(fs::MoveFile(dir / "a.dmt", dir / "Target.dbf", true));
  // The existing file of another case was replaced, not joined by a second one.
  EXPECT_EQ(ReadFile(dir / "target.DBF"), "content");
  EXPECT_FALSE(fs::FileExists(dir / "A.DMT"));
  EXPECT_EQ(fs::ListFiles(dir.path()), (std::vector<std::string>{"backup.dmt", "target.DBF"}));

  EXPECT_FALSE(fs::MoveFile(dir / "missing", dir / "x", true));
  EXPECT_TRUE(fs::DeleteFile(dir / "BACKUP.DMT"));
  EXPECT_FALSE(fs::DeleteFile(dir / "backup.dmt"));
}

TEST(FileSys, ScanSkipsFoldersAndMatchesWithoutCase) {
  TempDir dir;
  WriteFile(dir / "b.fnm", "x");
  WriteFile(dir / "A.FNM", "x");
  WriteFile(dir / "c.DMT", "x");
  // The folder's own name matches the pattern, so this shows both that folders are not listed and
  // that files inside them are not searched.
  WriteFile(dir / "sub.fnm/inner.fnm", "x");
  EXPECT_EQ(fs::ListFiles(dir.path(), "*.fnm"), (std::vector<std::string>{"A.FNM", "b.fnm"}));
  EXPECT_EQ(fs::ListFiles(dir.path(), "*").size(), 3u);
  EXPECT_TRUE(fs::ListFiles(dir / "nowhere", "*").empty());
  EXPECT_TRUE(fs::MatchesPattern("bid7Head.dbf", "*head.DBF"));
  EXPECT_TRUE(fs::MatchesPattern("x1.txt", "x?.txt"));
  // A '?' stands for exactly one character, and "12" is two.
  EXPECT_FALSE(fs::MatchesPattern("x12.txt", "x?.txt"));
}

TEST(FileSys, MakeDirsAndPaths) {
  TempDir dir;
  EXPECT_TRUE(fs::MakeDirs(dir / "a/b/c"));
  EXPECT_TRUE(fs::MakeDirs(dir / "A/B"));  // already there under another case
  EXPECT_FALSE(fs::DirectoryExists(dir / "A/B/c/d"));
  EXPECT_EQ(fs::DirName("/x/y/z.dbf"), "/x/y");
  EXPECT_EQ(fs::BaseName("/x/y/z.dbf"), "z.dbf");
  EXPECT_EQ(fs::Join("/x/", "y"), "/x/y");
  EXPECT_EQ(fs::Join("/x", "y"), "/x/y");
}

TEST(FileSys, WriteAllReplacesWholeOrNotAtAll) {
  TempDir dir;
  WriteFile(dir / "KivBids.Ini", "[OSTREL]\npassword=x\n");
  ASSERT_TRUE(fs::WriteAll(dir / "kivbids.ini", "[SMTP]\nPort=25\n"));
  // The new content is under the old spelling: the write goes to the name found on disk, not to
  // the one the caller gave.
  EXPECT_EQ(ReadFile(dir / "KivBids.Ini"), "[SMTP]\nPort=25\n");
  EXPECT_EQ(fs::ListFiles(dir.path()), (std::vector<std::string>{"KivBids.Ini"}));
  // A target that cannot be replaced keeps what it had and leaves nothing beside it.
  fs::MakeDirs(dir / "folder");
  EXPECT_FALSE(fs::WriteAll(dir / "folder", "data"));
  EXPECT_TRUE(fs::DirectoryExists(dir / "folder"));
  EXPECT_EQ(fs::ListFiles(dir.path()), (std::vector<std::string>{"KivBids.Ini"}));
}

namespace {

// Gives the permission bits with setuid, setgid and sticky; the mask drops the file type that
// st_mode also carries.
unsigned Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

}  // namespace

TEST(FileSys, WholeFileWritesTakeTargetsUpToTheNameLimit) {
  TempDir dir;
  WriteFile(dir / "in.DMT", "content");
  // 255 bytes is the longest file name common Linux file systems take. A temporary name made by
  // adding a suffix to the target's would pass that limit for the longer targets while the target
  // itself is still allowed.
  for (const std::size_t length : {8u, 246u, 247u, 251u, 255u}) {
    SCOPED_TRACE(length);
    // "Head.dbf" is 8 characters, so a length of 8 adds no 'b' and 255 adds 247 of them.
    const std::string name = std::string(length - 8, 'b') + "Head.dbf";
    ASSERT_TRUE(fs::CopyFile(dir / "in.DMT", dir / name, false));
    EXPECT_EQ(ReadFile(dir / name), "content");
    ASSERT_TRUE(fs::WriteAll(dir / name, "whole"));
    EXPECT_EQ(ReadFile(dir / name), "whole");
    EXPECT_EQ(fs::ListFiles(dir.path()), (std::vector<std::string>{name, "in.DMT"}))
        << "no temporary file is left beside the target";
    // Removed so that the listing for the next length again holds just that target and in.DMT.
    fs::DeleteFile(dir / name);
  }
}

TEST(FileSys, AFullDiskLeavesTheOldFileAndNothingBesideIt) {
  TempDir dir;
  WriteFile(dir / "in.DMT", std::string(4096, 'n'));
  WriteFile(dir / "target.dbf", "old");
  {
    // The limit of 100 bytes plays the full disk, as neither 4096-byte write fits under it. The
    // enclosing block ends it before the results are read.
    corvanta::test::FileSizeLimit full(100);
    EXPECT_FALSE(fs::CopyFile(dir / "in.DMT", dir / "target.dbf", false));
    EXPECT_FALSE(fs::WriteAll(dir / "target.dbf", std::string(4096, 'w')));
  }
  EXPECT_EQ(ReadFile(dir / "target.dbf"), "old");
  EXPECT_EQ(fs::ListFiles(dir.path()), (std::vector<std::string>{"in.DMT", "target.dbf"}));
}

TEST(FileSys, CopyReadsOnlyARegularFileOfItsOwnAndGivesTheCopyItsMode) {
  TempDir dir;
  const mode_t mask = ::umask(022);
  WriteFile(dir / "in/secret", "secret");
  std::filesystem::create_symlink(dir / "in/secret", dir / "in/link.DMT");
  // A link is judged as a link and not by its target, so even one that leads nowhere is Other,
  // while the missing name in/none is None.
  std::filesystem::create_symlink(dir / "in/none", dir / "in/dangling.DMT");
  std::filesystem::create_directory(dir / "in/dir.DMT");
  // Opening a FIFO for reading normally blocks until a writer comes, so a copy that did not tell
  // it from a plain file could hang here.
  ASSERT_EQ(::mkfifo((dir / "in/fifo.DMT").c_str(), 0600), 0);
  for (const char* name : {"link.DMT", "dangling.DMT", "dir.DMT", "fifo.DMT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fs::Entry(dir / (std::string("in/") + name)), fs::EntryKind::Other);
    EXPECT_FALSE(fs::OpenPlain(dir / (std::string("in/") + name)));
    EXPECT_FALSE(fs::CopyFile(dir / (std::string("in/") + name), dir / "out", false, 0600));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  }
  EXPECT_EQ(fs::Entry(dir / "in/none"), fs::EntryKind::None);
  // A linked folder on the way is followed; an older copy of other permissions is replaced.
  std::filesystem::create_directory_symlink(dir / "in", dir / "linked");
  EXPECT_EQ(fs::Entry(dir / "LINKED/SECRET"), fs::EntryKind::Plain);
  WriteFile(dir / "out", "old");
  ::chmod((dir / "out").c_str(), 0644);
  ASSERT_TRUE(fs::CopyFile(dir / "linked/secret", dir / "out", false, 0600));
  EXPECT_EQ(ReadFile(dir / "out"), "secret");
  // The mode is the one asked for, neither the 0644 of the old copy nor the mode of the source.
  EXPECT_EQ(Mode(dir / "out"), 0600u);
  ::umask(mask);
}

TEST(FileSys, WriteAllKeepsTheFilesPermissionsAndGivesNewOnesTheirMode) {
  TempDir dir;
  const mode_t mask = ::umask(022);
  WriteFile(dir / "KivBids.Ini", "[OSTREL]\npassword=x\n");
  // The last mode has no write permission at all: such a file is still replaced, and the new one
  // is read-only again.
  for (const unsigned mode : {0600u, 0640u, 0444u}) {
    ::chmod((dir / "KivBids.Ini").c_str(), mode);
    ASSERT_TRUE(fs::WriteAll(dir / "kivbids.ini", "[SMTP]\n"));
    EXPECT_EQ(Mode(dir / "KivBids.Ini"), mode);
  }
  // A mode given by the caller applies to a file that did not exist before; without one the usual
  // default holds, as below.
  ASSERT_TRUE(fs::WriteAll(dir / "owner-only", "x", 0600));
  EXPECT_EQ(Mode(dir / "owner-only"), 0600u);
  ASSERT_TRUE(fs::WriteAll(dir / "plain", "x"));
  EXPECT_EQ(Mode(dir / "plain"), 0644u) << "0666 less the umask";
  ::umask(mask);
}
