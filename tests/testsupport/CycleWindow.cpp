/*
 * Builds a sample program folder with a started window, and lets tests feed it files and read back
 * the outcome. A test drops intake pairs or bid tables, runs a cycle, then looks at the memo, the
 * day log, the status rows or a folder's files.
 */
#include "testsupport/CycleWindow.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "rater/Cp1252.h"
#include "support/FileSys.h"
#include "testsupport/TestCore.h"
#include "tools/SampleData.h"

namespace corvanta::test {

CycleWindow::CycleWindow() {
  std::string error;
  EXPECT_TRUE(sample::MakeDataFolder(t.folder.DataFolder(), error)) << error;
  std::filesystem::create_directories(Ftp());
  // Appended to the settings already there, and before Start, so the window comes up with the
  // folder and its setting in place.
  WriteFile(t.folder.SettingsFile(), ReadFile(t.folder.SettingsFile()) + "\n[FTPDirs]\nRecvDir=" + Ftp() + "\n");
  t.Start();
}

std::vector<std::string> CycleWindow::Files(const std::string& folder) { return FileSys::ListFiles(folder); }

void CycleWindow::DropPair(const std::string& stem, const std::string& nameLine, const char* content) {
  if (content) WriteFile(Ftp(stem + ".DMT"), content);
  WriteFile(Ftp(stem + ".fnm"), nameLine);
}

void CycleWindow::DropBid(const std::string& bid) {
  for (const char* suffix : {"Head.dbf", "Head.fpt", "Tail.dbf"}) WriteFile(Recv(bid + suffix), bid + suffix);
}

std::string CycleWindow::Memo() {
  return ToCp1252(t->mmoStatus->toPlainText());
}

std::vector<std::string> CycleWindow::LogLines() const {
  std::vector<std::string> lines;
  std::istringstream in(t.DayLog());
  // The header, "Start Log" and "Scanning: ..." are start-up's.
  int skip = 3;
  for (std::string line; std::getline(in, line);) {
    if (skip > 0) {
      --skip;
      continue;
    }
    // getline stops at the LF, so a CR LF line still carries its CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto dash = line.find(" - ");
    // Only the first " - " is cut, so a message keeps dashes of its own: "T - a - b" gives "a -
    // b".
    lines.push_back(dash == std::string::npos ? line : line.substr(dash + 3));
  }
  return lines;
}

std::vector<std::vector<std::string>> CycleWindow::BidStatusRows(const std::vector<std::string>& fields) const {
  return ReadBidStatusRows(t.folder.DataFolder(), fields);
}

}  // namespace corvanta::test
