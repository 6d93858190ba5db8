#pragma once
#include <string>
#include <vector>

#include "testsupport/TestWindow.h"

namespace corvanta::test {

// The operator window on a program folder with a complete sample data folder (real tables
// written by the sample-data library) and the FTP receive folder "ftp" inside it, so tests
// drive the cycle by calling tmrMainTimer themselves.
class CycleWindow {
 public:
  // Writes the data folder and the settings, then starts the window.
  CycleWindow();

  TMainRateForm* operator->() { return &t.form(); }
  // One cycle, as the timer fires it.
  void Cycle() { t->tmrMainTimer(); }

  std::string Ftp(const std::string& name = "") const { return t.folder / ("ftp/" + name); }
  std::string Recv(const std::string& name = "") const { return t.folder / ("Recv/" + name); }
  std::string Backup(const std::string& name = "") const { return t.folder / ("BackUp/" + name); }
  // Files of a folder, sorted.
  static std::vector<std::string> Files(const std::string& folder);
  // Writes an intake pair into the FTP folder: stem.fnm holding nameLine, and stem.DMT holding
  // content unless content is null.
  void DropPair(const std::string& stem, const std::string& nameLine, const char* content);
  // Writes the three tables of a bid (any bytes) into the receive folder.
  void DropBid(const std::string& bid);

  // The memo's text, lines ended by '\n'.
  std::string Memo();
  // The day log's lines after start-up's, each without its time stamp.
  std::vector<std::string> LogLines() const;
  // The rows of "BidStatus.dbf" in natural order: each the fields' texts as fetch gives them,
  // in the order asked for.
  std::vector<std::vector<std::string>> BidStatusRows(const std::vector<std::string>& fields) const;

  TestWindow t;
};

}  // namespace corvanta::test
