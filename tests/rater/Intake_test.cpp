// The intake of the FTP receive folder: name file and content file become a file of the
// receive folder with a backup copy; anything else stays where it is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "support/FileSys.h"
#include "testsupport/CycleWindow.h"

namespace corvanta::test {
namespace {

using Files = std::vector<std::string>;

TEST(Intake, ACompletePairMovesItsContentWithABackupAndLogsTheTarget) {
  CycleWindow w;
  // Letter case of the extensions does not matter; the target line ends at CR LF or LF.
  w.DropPair("pb1_Head_dbf", "pb1Head.dbf\r\nsecond line\r\n", "head bytes");
  WriteFile(w.Ftp("TAIL.DMT"), "tail bytes");
  WriteFile(w.Ftp("TAIL.FNM"), "pb1Tail.dbf\n");
  w->FetchFtpBids();
  EXPECT_TRUE(CycleWindow::Files(w.Ftp()).empty());
  EXPECT_EQ(CycleWindow::Files(w.Recv()), (Files{"pb1Head.dbf", "pb1Tail.dbf"}));
  EXPECT_EQ(CycleWindow::Files(w.Backup()), (Files{"pb1Head.dbf", "pb1Tail.dbf"}));
  EXPECT_EQ(ReadFile(w.Recv("pb1Head.dbf")), "head bytes");
  EXPECT_EQ(ReadFile(w.Backup("pb1Tail.dbf")), "tail bytes");
  // In the order the folder lists its names.
  EXPECT_EQ(w.LogLines(), (Files{"Moved from FTP Server to: " + w.Recv("pb1Tail.dbf"),
                                 "Moved from FTP Server to: " + w.Recv("pb1Head.dbf")}));
  EXPECT_TRUE(w.t.dialogs->Calls().empty());
}

TEST(Intake, TargetsUpToTheNameLimitGetTheirBackupCopy) {
  CycleWindow w;
  Files targets;
  for (const std::size_t length : {247u, 251u, 255u}) {
    targets.push_back(std::string(length - 8, 'x') + "Head.dbf");
    w.DropPair("n" + std::to_string(length), targets.back() + "\r\n", "content");
  }
  w->FetchFtpBids();
  EXPECT_TRUE(CycleWindow::Files(w.Ftp()).empty());
  EXPECT_EQ(CycleWindow::Files(w.Recv()), targets);
  EXPECT_EQ(CycleWindow::Files(w.Backup()), targets);
}

TEST(Intake, ANameFileWaitsForItsContentButIsLoggedEveryTime) {
  CycleWindow w;
  w.DropPair("late", "lateHead.dbf\r\n", nullptr);
  w->FetchFtpBids();
  w->FetchFtpBids();
  EXPECT_EQ(CycleWindow::Files(w.Ftp()), (Files{"late.fnm"}));
  EXPECT_TRUE(CycleWindow::Files(w.Recv()).empty());
  EXPECT_TRUE(CycleWindow::Files(w.Backup()).empty());
  EXPECT_EQ(w.LogLines(), (Files(2, "Moved from FTP Server to: " + w.Recv("lateHead.dbf"))));

  WriteFile(w.Ftp("late.dmt"), "now");
  w->FetchFtpBids();
  EXPECT_TRUE(CycleWindow::Files(w.Ftp()).empty());
  EXPECT_EQ(ReadFile(w.Recv("lateHead.dbf")), "now");
}

TEST(Intake, TargetsThatAreShortOrReachAnotherFolderStayWithoutALogLine) {
  const std::string targets[] = {
      "",          "Head",          "a.db\r\nlonger second line", "../../escapeHead.dbf", "sub/xHead.dbf",
      "C:\\xHead.dbf", std::string("ab\0cdHead.dbf", 13), "/tmp/xHead.dbf", ".....",
  };
  CycleWindow w;
  std::filesystem::create_directories(w.Recv("sub"));
  int n = 0;
  for (const std::string& target : targets) w.DropPair("p" + std::to_string(n++), target + "\r\n", "content");
  // "." and "..", which no name file of our own can carry past the short rule, refused as well.
  w.DropPair("dots", "..\r\n", "content");
  w->FetchFtpBids();
  w->FetchFtpBids();
  EXPECT_EQ(CycleWindow::Files(w.Ftp()).size(), 2u * std::size(targets))
      << "all stay but the pair whose target is the plain name \".....\"";
  EXPECT_TRUE(FileSys::FileExists(w.Recv(".....")));
  EXPECT_EQ(w.LogLines(), (Files{"Moved from FTP Server to: " + w.Recv(".....")}));
  EXPECT_TRUE(CycleWindow::Files(w.Recv("sub")).empty());
  EXPECT_FALSE(std::filesystem::exists(w.t.folder / "escapeHead.dbf"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(w.t.folder.path()).parent_path() / "escapeHead.dbf"));
  EXPECT_EQ(CycleWindow::Files(w.Backup()), (Files{"....."}));
}

TEST(Intake, ARepeatedTargetReplacesTheBackupAndTheReceivedFileOfAnyCase) {
  CycleWindow w;
  w.DropPair("first", "pb1Head.dbf\r\n", "first");
  w->FetchFtpBids();
  // The second copy arrives under a name of other letter case.
  w.DropPair("second", "PB1HEAD.DBF\r\n", "second");
  w->FetchFtpBids();
  // The received file is deleted and moved anew, so it takes the new name; the copy keeps its own.
  EXPECT_EQ(CycleWindow::Files(w.Recv()), (Files{"PB1HEAD.DBF"}));
  EXPECT_EQ(CycleWindow::Files(w.Backup()), (Files{"pb1Head.dbf"}));
  EXPECT_EQ(ReadFile(w.Recv("PB1HEAD.DBF")), "second");
  EXPECT_EQ(ReadFile(w.Backup("pb1Head.dbf")), "second");
  EXPECT_TRUE(CycleWindow::Files(w.Ftp()).empty());
}

TEST(Intake, FoldersAndOtherFilesOfTheFtpFolderAreLeftAlone) {
  CycleWindow w;
  std::filesystem::create_directories(w.Ftp("dir.fnm"));
  WriteFile(w.Ftp("dir.DMT"), "x");
  WriteFile(w.Ftp("notes.txt"), "pb1Head.dbf\r\n");
  const std::string log = w.t.DayLog();
  w->FetchFtpBids();
  EXPECT_EQ(w.t.DayLog(), log);
  EXPECT_TRUE(std::filesystem::is_directory(w.Ftp("dir.fnm")));
  EXPECT_EQ(CycleWindow::Files(w.Ftp()), (Files{"dir.DMT", "notes.txt"}));
  EXPECT_TRUE(CycleWindow::Files(w.Recv()).empty());
}

TEST(Intake, OnlyRegularFilesAreTakenAndTheBackupIsTheOwnersAlone) {
  CycleWindow w;
  const mode_t mask = ::umask(022);
  namespace fs = std::filesystem;
  // Files of the program that whoever uploads must not reach.
  const std::string login = w.t.folder / "RAZERUZ.ini", names = w.t.folder / "names.txt";
  WriteFile(login, "[db]\npassword=secret\n");
  WriteFile(names, "nameHead.dbf\r\n");
  // Content files that are no regular file of their own.
  w.DropPair("link", "linkHead.dbf\r\n", nullptr);
  fs::create_symlink(login, w.Ftp("link.DMT"));
  w.DropPair("dangling", "danglingHead.dbf\r\n", nullptr);
  fs::create_symlink(w.t.folder / "none", w.Ftp("dangling.DMT"));
  w.DropPair("fifo", "fifoHead.dbf\r\n", nullptr);
  ASSERT_EQ(::mkfifo(w.Ftp("fifo.DMT").c_str(), 0600), 0);
  w.DropPair("dir", "dirHead.dbf\r\n", nullptr);
  fs::create_directory(w.Ftp("dir.DMT"));
  // Name files that are none: a link to a file naming a target, and a FIFO.
  fs::create_symlink(names, w.Ftp("name.fnm"));
  WriteFile(w.Ftp("name.DMT"), "content");
  ASSERT_EQ(::mkfifo(w.Ftp("pipe.fnm").c_str(), 0600), 0);
  WriteFile(w.Ftp("pipe.DMT"), "content");
  // Beside them a plain pair goes through.
  w.DropPair("plain", "plainHead.dbf\r\n", "plain bytes");
  const Files refused = {"dangling.DMT", "dangling.fnm", "dir.DMT", "dir.fnm", "fifo.DMT", "fifo.fnm",
                         "link.DMT",     "link.fnm",     "name.DMT", "name.fnm", "pipe.DMT", "pipe.fnm"};

  w->FetchFtpBids();
  w->FetchFtpBids();
  ::umask(mask);
  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(w.Ftp())) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, refused) << "a refused pair stays where it is";
  EXPECT_EQ(CycleWindow::Files(w.Recv()), (Files{"plainHead.dbf"}));
  EXPECT_EQ(CycleWindow::Files(w.Backup()), (Files{"plainHead.dbf"}));
  EXPECT_EQ(w.LogLines(), (Files{"Moved from FTP Server to: " + w.Recv("plainHead.dbf")}));
  EXPECT_EQ(fs::status(w.Backup("plainHead.dbf")).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(login), "[db]\npassword=secret\n");
  EXPECT_TRUE(fs::is_fifo(w.Ftp("fifo.DMT")));
}

}  // namespace
}  // namespace corvanta::test
