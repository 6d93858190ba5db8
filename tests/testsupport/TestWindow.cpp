/*
 * Runs the operator window for a test. Construction only prepares Qt and the driver manager, Start
 * builds the form on the temporary folder, and Stop, which the destructor also calls, destroys it.
 */
#include "testsupport/TestWindow.h"

#include "testsupport/MariaDb.h"
#include "testsupport/QtApp.h"
#include "testsupport/TempDir.h"

namespace corvanta::test {

TestWindow::TestWindow() : clock(std::make_shared<ManualClock>(MakeLocalTime(2012, 3, 21, 14, 2, 9, 45))) {
  EnsureQtApp();
  // Cycles and the convert button export, loading the driver manager.
  PinDriverManager();
}

TestWindow::~TestWindow() { Stop(); }

TMainRateForm& TestWindow::Start() {
  TFormSeams seams;
  seams.ProgramFolder = folder.path();
  // With qtDialogs set the seam stays empty, and the scripted dialogs take no part.
  if (!qtDialogs) seams.Dialogs = dialogs;
  seams.Clock = clock;
  seams.SessionEnd = sessionEnd;
  form_ = std::make_unique<TMainRateForm>(std::move(seams));
  return *form_;
}

void TestWindow::Stop() { form_.reset(); }

std::string TestWindow::DayLogFile() const {
  return folder / ("log/Tessaly" + std::to_string(clock->Now().day) + ".log");
}

std::string TestWindow::DayLog() const { return ReadFile(DayLogFile()); }

}  // namespace corvanta::test
