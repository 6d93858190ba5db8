#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rater/RaterCore.h"
#include "support/Clock.h"
#include "testsupport/DbfFaultEnv.h"
#include "testsupport/RecordingMemo.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/TempProgramFolder.h"

namespace corvanta::test {

// The program's core without a window or a QApplication, on a temporary program folder with
// the complete sample data folder: scripted dialogs, a recording memo, a clock that stands at
// 21 March 2012, 14:02:09.045 until the test moves it, the dBase session open on a fault env
// (no faults until the test asks), the working folders made, an empty FTP receive folder
// "ftp", the cost-model defaults and the day log. The rating engine is not loaded until the
// test asks for it.
class TestCore {
 public:
  TestCore();
  ~TestCore();

  TRaterCore& core() { return *core_; }
  TRaterCore* operator->() { return core_.get(); }

  // Loads the build's stand-in rating engine (ZOVRator.so, copied into the program folder),
  // binds it, opens its session, gives it the data folder and lets it check its indexes, as
  // start-up does. False when it cannot (the message box is in dialogs).
  bool StartEngine();

  std::string Data(const std::string& name = "") const { return folder / ("Data/" + name); }
  std::string Ftp(const std::string& name = "") const { return folder / ("ftp/" + name); }
  // Today's day log file and its content ("" while there is none).
  std::string DayLogFile() const;
  std::string DayLog() const;
  // The rows of "BidStatus.dbf" in natural order, each the fields asked for as fetch gives them.
  std::vector<std::vector<std::string>> BidStatusRows(const std::vector<std::string>& fields) const;

  TempProgramFolder folder;
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  std::shared_ptr<ManualClock> clock;
  std::shared_ptr<RecordingMemo> memo = std::make_shared<RecordingMemo>();
  std::shared_ptr<FaultEnv> files = std::make_shared<FaultEnv>();
  // Called wherever the core handles pending window messages; none until the test sets it.
  std::function<void()> pump;

 private:
  std::unique_ptr<TRaterCore> core_;
};

// The rows of the data folder's "BidStatus.dbf" in natural order, read in a session of their
// own; each the fields asked for as fetch gives them. Fails the test when the table does not open.
std::vector<std::vector<std::string>> ReadBidStatusRows(const std::string& dataFolder,
                                                        const std::vector<std::string>& fields);

}  // namespace corvanta::test
