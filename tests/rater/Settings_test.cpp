// The settings file "KivBids.Ini": loading, Apply, Cancel and the SMTP-only save.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QApplication>
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/TestWindow.h"

using corvanta::TMainRateForm;
using corvanta::test::ReadFile;
using corvanta::test::TestWindow;
using corvanta::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Runs the settings form on a temporary program folder and follows one value through three places:
// the Setup boxes, the form's fields and the bytes of the settings file. Start loads the file into
// fields and boxes, so a test puts its file in place, or removes it, before calling Start. Edits
// in the boxes reach neither fields nor file until Apply or SaveSettings, and Cancel fills the
// boxes again from what was saved. Most expected file contents are compared as exact text, so that
// order, comments and line ends count too.
void PressEnter(QWidget* w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// The Setup boxes as the operator sees them, in tab order.
std::vector<std::string> Boxes(const TMainRateForm& f) {
  // The expected lists in the tests name the values in this same order: user, host, port, reply
  // address, the three model ids, then the receive and send folders.
  std::vector<std::string> v;
  for (const QLineEdit* e : {f.ebxUserID, f.ebxHost, f.ebxPort, f.ebxReplyTo, f.ebxHistorical, f.ebxMarginal,
                             f.ebxFuture, f.ebxReceiveDir, f.ebxSendDir})
    v.push_back(e->text().toStdString());
  return v;
}

// The comment line, the Timeout key and the [Other] section have no box on the form. A save that
// rebuilt the file from the form's values, and did not edit it in place, would lose them.
constexpr const char* kFull =
    "; kept as it is\n"
    "[FTPDirs]\nRecvDir=/srv/ftp/in/\nSendDir=/srv/ftp/out/\n"
    "[SMTP]\nUserID=bids\nHost=mail.example.com\nPort=2525\nReplyTo=rates@example.com\nTimeout=30\n"
    "[OSTREL]\nhistorical=1\nmarginal=2\nfuture=3\nprogram=/opt/ot/ot2tulix\nuser=u\npassword=p\nsource=s\n"
    "[Other]\nKey With Blanks=stays\n";

}  // namespace

TEST(Settings, WithoutASettingsFileTheDefaultsStand) {
  TestWindow t;
  // The temporary folder comes with a settings file of its own. Left there, its values would hide
  // the defaults built into the code.
  fs::remove(t.folder.SettingsFile());
  TMainRateForm& f = t.Start();
  EXPECT_EQ(f.FtpRecvDir, "");
  EXPECT_EQ(f.FtpSendDir, "");
  EXPECT_EQ(f.SmtpUserID, "");
  EXPECT_EQ(f.SmtpHost, "");
  EXPECT_EQ(f.SmtpPort, 25);
  EXPECT_EQ(f.ReplyToText, "");
  EXPECT_EQ(f.HistoricalModel, 15341);
  EXPECT_EQ(f.MarginalModel, 15347);
  EXPECT_EQ(f.FutureModel, 15345);
  EXPECT_EQ(f.CostModelProgram, "/opt/zedudaz/qel/ostrel/tulix/ot2tulix");
  EXPECT_EQ(f.CostModelUser, "cmdhh");
  EXPECT_EQ(f.CostModelPassword, "") << "the code holds no password";
  EXPECT_EQ(f.CostModelSource, "ot_local");
  EXPECT_EQ(Boxes(f), (std::vector<std::string>{"", "", "25", "", "15341", "15347", "15345", "", ""}));
  EXPECT_FALSE(fs::exists(t.folder.SettingsFile())) << "loading writes nothing";
}

TEST(Settings, TheDefaultSettingsFileBesideTheExecutableHoldsThePassword) {
  TestWindow t;
  TMainRateForm& f = t.Start();
  EXPECT_EQ(f.CostModelPassword, "tarnbelk");
  EXPECT_EQ(f.CostModelUser, "cmdhh");
  EXPECT_EQ(f.CostModelSource, "ot_local");
  EXPECT_EQ(f.CostModelProgram, "ot2tulix") << "the stand-in beside the executable";
}

TEST(Settings, LoadReadsEveryKeyWithoutRegardToCase) {
  TestWindow t;
  // The supplied file differs from the next one only in the case of its name, and on a
  // case-sensitive file system both could exist. With this one gone, the lower-case name has to be
  // found.
  fs::remove(t.folder.SettingsFile());
  WriteFile(t.folder / "kivbids.ini",
            "[ftpdirs]\nrecvdir=/in\nSENDDIR=/out\n[smtp]\nuserid=u\nHOST=h\nport=0\nreplyto=r\n"
            "[ostrel]\nHISTORICAL=$10\nMarginal=0x20\nfuture=  7\nPROGRAM=/p\nUser=us\nPassword=pw\nSOURCE=src\n");
  TMainRateForm& f = t.Start();
  EXPECT_EQ(f.FtpRecvDir, "/in");
  EXPECT_EQ(f.FtpSendDir, "/out");
  EXPECT_EQ(f.SmtpUserID, "u");
  EXPECT_EQ(f.SmtpHost, "h");
  EXPECT_EQ(f.SmtpPort, 0) << "a port of 0 in the file stands";
  EXPECT_EQ(f.ReplyToText, "r");
  // Both $ and 0x mark a hexadecimal number, so $10 gives 16 and 0x20 gives 32. Blanks before the
  // 7 are skipped.
  EXPECT_EQ(f.HistoricalModel, 16);
  EXPECT_EQ(f.MarginalModel, 32);
  EXPECT_EQ(f.FutureModel, 7);
  EXPECT_EQ(f.CostModelProgram, "/p");
  EXPECT_EQ(f.CostModelUser, "us");
  EXPECT_EQ(f.CostModelPassword, "pw");
  EXPECT_EQ(f.CostModelSource, "src");
  EXPECT_EQ(Boxes(f), (std::vector<std::string>{"u", "h", "0", "r", "16", "32", "7", "/in", "/out"}));

  // A port of 0 becomes 25 when the key is gone at the next load; a bad number keeps the field.
  WriteFile(t.folder / "kivbids.ini", "[OSTREL]\nhistorical=12abc\nmarginal=\nfuture=99999999999\n");
  // Trailing letters, an empty value and a number beyond 32 bits are all bad ids, so 16, 32 and 7
  // stay from the first load. The port does not follow that rule: with its key missing it goes
  // back to 25 and does not keep the 0.
  f.LoadSettings();
  EXPECT_EQ(f.SmtpPort, 25);
  EXPECT_EQ(f.HistoricalModel, 16);
  EXPECT_EQ(f.MarginalModel, 32);
  EXPECT_EQ(f.FutureModel, 7);
  EXPECT_EQ(f.FtpRecvDir, "/in") << "a missing key leaves the field";
}

TEST(Settings, ApplySavesTheBoxesKeepsUnknownKeysReloadsAndHides) {
  TestWindow t;
  WriteFile(t.folder.SettingsFile(), kFull);
  TMainRateForm& f = t.Start();
  f.pumRestoreClick();
  f.ebxReceiveDir->setText("/new/in/");
  f.ebxSendDir->setText("/new/out");
  f.ebxUserID->setText("ops");
  f.ebxHost->setText("smtp.example.org");
  // The port and the ids treat the same bad text differently: "abc" turns the port into 25, but
  // leaves the historical id at the 1 loaded from the file.
  f.ebxPort->setText("abc");
  // The bytes C3 AB are one character in UTF-8. In the saved file it is the single byte EB.
  f.ebxReplyTo->setText("Zo\xc3\xab <zoe@example.org>");
  f.ebxHistorical->setText("abc");
  f.ebxMarginal->setText(" 44");
  // A blank before a number is accepted and one after it is not, so " 44" becomes 44 while "45 "
  // is refused and the loaded 3 stays.
  f.ebxFuture->setText("45 ");
  f.btnApply->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.SmtpPort, 25) << "a port that is no whole number is saved as 25";
  EXPECT_EQ(f.HistoricalModel, 1) << "an id that is no whole number keeps the previous one";
  EXPECT_EQ(f.MarginalModel, 44);
  EXPECT_EQ(f.FutureModel, 3);
  // The boxes show the result of the reload and not what was typed: "abc" now reads 25 in the port
  // box and 1 in the historical box.
  EXPECT_EQ(Boxes(f), (std::vector<std::string>{"ops", "smtp.example.org", "25", "Zo\xc3\xab <zoe@example.org>", "1",
                                                "44", "3", "/new/in/", "/new/out"}));
  // Only the values change: unknown keys, comments and the order stay; texts are
  // single-byte Windows-1252.
  const std::string saved =
      "; kept as it is\n"
      "[FTPDirs]\nRecvDir=/new/in/\nSendDir=/new/out\n"
      "[SMTP]\nUserID=ops\nHost=smtp.example.org\nPort=25\nReplyTo=Zo\xeb <zoe@example.org>\nTimeout=30\n"
      "[OSTREL]\nhistorical=1\nmarginal=44\nfuture=3\nprogram=/opt/ot/ot2tulix\nuser=u\npassword=p\nsource=s\n"
      "[Other]\nKey With Blanks=stays\n";
  EXPECT_EQ(ReadFile(t.folder.SettingsFile()), saved);
  // Applying again without edits gives the same file.
  f.btnApplyClick();
  EXPECT_EQ(ReadFile(t.folder.SettingsFile()), saved);
}

TEST(Settings, ApplyWritesThroughALinkedSettingsFileKeepingItsTargetsMode) {
  TestWindow t;
  // The settings kept in a folder of their own, the program folder's file a relative link.
  const fs::path shared = fs::path(t.folder.path()) / "conf" / "KivBids.shared.ini";
  fs::create_directories(shared.parent_path());
  WriteFile(shared, kFull);
  // This is mode 0640. A new file under the common umask of 022 would get 0644, so a save that
  // replaced the file without carrying its mode over would show.
  fs::permissions(shared, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::remove(t.folder.SettingsFile());
  // A relative link is resolved from the folder that holds the link, not from the working
  // directory, and the save has to find its target the same way.
  fs::create_symlink("conf/KivBids.shared.ini", t.folder.SettingsFile());
  TMainRateForm& f = t.Start();
  EXPECT_EQ(f.SmtpHost, "mail.example.com");
  f.ebxHost->setText("relay.example.org");
  f.btnApplyClick();
  // symlink_status looks at the link itself, where status would follow it and report the target. A
  // save that renamed a new file over the link would fail here.
  ASSERT_TRUE(fs::is_symlink(fs::symlink_status(t.folder.SettingsFile())));
  EXPECT_EQ(fs::read_symlink(t.folder.SettingsFile()), "conf/KivBids.shared.ini");
  EXPECT_NE(ReadFile(shared).find("Host=relay.example.org\n"), std::string::npos);
  EXPECT_EQ(fs::status(shared).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The iterator pair lists the whole folder, so one equal entry means that the target is there
  // and nothing else is.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(shared.parent_path()), {}), std::vector<fs::path>{shared})
      << "no temporary file is left";

  // A link that names no file is left as it is; nothing takes its place.
  fs::remove(shared);
  f.btnApplyClick();
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(t.folder.SettingsFile())));
  EXPECT_FALSE(fs::exists(shared));
}

TEST(Settings, ANewFileTakesItsSectionsInTheOrderOfTheFirstWrites) {
  TestWindow t;
  fs::remove(t.folder.SettingsFile());
  TMainRateForm& f = t.Start();
  f.btnApplyClick();
  // Apply writes the values of the nine boxes and no others: the cost model's program, user,
  // password and source are held by the form but do not appear. Two blank lines stand before each
  // further section. In a file that already has its sections, as in kFull, their order is kept
  // instead.
  EXPECT_EQ(ReadFile(t.folder.SettingsFile()),
            "[FTPDirs]\nRecvDir=\nSendDir=\n\n\n"
            "[OSTREL]\nhistorical=15341\nmarginal=15347\nfuture=15345\n\n\n"
            "[SMTP]\nUserID=\nHost=\nPort=25\nReplyTo=\n");
}

TEST(Settings, SmtpOnlySaveLeavesFoldersAndModelIdsAsTheyWere) {
  TestWindow t;
  WriteFile(t.folder.SettingsFile(), kFull);
  TMainRateForm& f = t.Start();
  f.ebxReceiveDir->setText("/edited");
  f.ebxHistorical->setText("999");
  f.ebxHost->setText("relay");
  f.ebxPort->setText("587");
  // The argument true limits the save to the SMTP values. The edits to the receive folder and the
  // historical id are there to show that they reach neither the fields nor the file.
  f.SaveSettings(true);
  EXPECT_EQ(f.FtpRecvDir, "/srv/ftp/in/");
  EXPECT_EQ(f.HistoricalModel, 1);
  EXPECT_EQ(f.SmtpHost, "relay");
  EXPECT_EQ(f.SmtpPort, 587);
  const std::string file = ReadFile(t.folder.SettingsFile());
  EXPECT_NE(file.find("RecvDir=/srv/ftp/in/\n"), std::string::npos);
  EXPECT_NE(file.find("historical=1\n"), std::string::npos);
  // Searching for both lines as one text also checks that the port still follows the host
  // directly.
  EXPECT_NE(file.find("Host=relay\nPort=587\n"), std::string::npos);
  // The edited boxes stay as they are until Apply or Cancel.
  EXPECT_EQ(f.ebxReceiveDir->text(), "/edited");
}

TEST(Settings, CancelDiscardsEveryEditAndHides) {
  TestWindow t;
  WriteFile(t.folder.SettingsFile(), kFull);
  TMainRateForm& f = t.Start();
  // Taken before any edit, so it holds what the load put in the boxes, which is what Cancel must
  // bring back.
  const auto saved = Boxes(f);
  f.pumRestoreClick();
  for (QLineEdit* e : {f.ebxUserID, f.ebxHost, f.ebxPort, f.ebxReplyTo, f.ebxHistorical, f.ebxMarginal, f.ebxFuture,
                       f.ebxReceiveDir, f.ebxSendDir})
    e->setText("edited");
  f.btnCancel->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(Boxes(f), saved);
  EXPECT_EQ(ReadFile(t.folder.SettingsFile()), kFull) << "Cancel writes nothing";
}

TEST(Settings, EnterInTheSetupTabIsApply) {
  TestWindow t;
  fs::remove(t.folder.SettingsFile());
  TMainRateForm& f = t.Start();
  f.pumRestoreClick();
  f.ebxHost->setText("by-enter");
  // sendEvent delivers the key before it returns, so the checks can follow without processing
  // events.
  PressEnter(f.ebxHost);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.SmtpHost, "by-enter");
  // On another tab Enter does nothing.
  f.pumRestoreClick();
  f.PageControl->setCurrentIndex(2);
  // This edit is left pending on purpose: if Enter on the other tab applied the settings, SmtpHost
  // would change to it.
  f.ebxHost->setText("not-saved");
  PressEnter(f.ebxPostalFrom);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.SmtpHost, "by-enter");
}

TEST(Settings, FolderBrowseOpensAtTheBoxAndTakesTheChosenFolder) {
  TestWindow t;
  TMainRateForm& f = t.Start();
  f.ebxReceiveDir->setText("/srv/ftp/in");
  // The answer has to be set before the click, because the dialog is opened and answered within
  // it. An empty optional stands for a cancelled dialog.
  t.dialogs->AnswerBrowse(std::nullopt);
  f.btnRecvDir->click();
  EXPECT_EQ(f.ebxReceiveDir->text(), "/srv/ftp/in") << "cancelled: the box keeps its text";
  t.dialogs->AnswerBrowse("/srv/ftp/other");
  f.btnRecvDir->click();
  EXPECT_EQ(f.ebxReceiveDir->text(), "/srv/ftp/other");
  ASSERT_EQ(t.dialogs->Calls().size(), 2u);
  EXPECT_EQ(t.dialogs->Calls()[0].kind, corvanta::test::DialogCall::Kind::Browse);
  // The recorded text is the folder the dialog was opened at, taken from the box and not from the
  // saved field, which is still empty.
  EXPECT_EQ(t.dialogs->Calls()[0].text, "/srv/ftp/in");
  EXPECT_EQ(t.dialogs->Calls()[0].caption, "Corvanta ");
  EXPECT_EQ(f.FtpRecvDir, "") << "nothing is saved before Apply";
}
