#pragma once
#include <memory>
#include <string>

#include "rater/Rater.h"
#include "support/Clock.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/TempProgramFolder.h"

namespace corvanta::test {

// The operator window on a temporary program folder, with scripted dialogs and a clock that
// stands at 21 March 2012, 14:02:09.045 until the test moves it.
class TestWindow {
 public:
  TestWindow();
  ~TestWindow();

  // Builds the window, which runs start-up.
  TMainRateForm& Start();
  // Destroys it, which runs shut-down.
  void Stop();

  TMainRateForm& form() { return *form_; }
  TMainRateForm* operator->() { return form_.get(); }
  // Today's day log file and its content ("" while there is none).
  std::string DayLogFile() const;
  std::string DayLog() const;

  TempProgramFolder folder;
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  // Set before Start(): the window shows real Qt dialogs instead of the scripted ones.
  bool qtDialogs = false;
  // Set before Start(): the end of the session the window follows, as the program's main gives it.
  TSessionEnd* sessionEnd = nullptr;
  std::shared_ptr<ManualClock> clock;

 private:
  std::unique_ptr<TMainRateForm> form_;
};

}  // namespace corvanta::test
