#pragma once
#include <sys/types.h>

#include <string>

#include "testsupport/TempDir.h"

namespace corvanta::test {

// A real X display for the tests of one process: Xvfb on a free display number with the
// openbox window manager running on it, named by DISPLAY (and QT_QPA_PLATFORM=xcb) from the
// moment it is up. Both end with the object. When Xvfb or openbox is not installed, or the
// display does not come up, Error() says why and nothing runs.
class XDisplay {
 public:
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool Up() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  const std::string& Name() const { return name_; }  // ":N"

  // What xwininfo says of the X window (its "Map State", say); "" when it cannot be asked.
  std::string WindowInfo(unsigned long window, const std::string& field) const;
  // The window manager's state of the X window from its WM_STATE ("Normal", "Iconic"), ""
  // while it manages none.
  std::string ManagedState(unsigned long window) const;
  // Asks the window manager to minimise the X window, as the window's minimise box does.
  bool Minimise(unsigned long window) const;

 private:
  // Starts Xvfb and openbox; "" when both are up, else why not.
  std::string Start();

  TempDir dir_;
  pid_t server_ = -1;
  pid_t manager_ = -1;
  std::string name_;
  std::string error_;
};

// The one display of a test process that asked for it: a test file registers it with
// `static const bool kDisplay = UseProcessDisplay();`, and it is up (or has said why not) from
// before the first test, so before the process's QApplication, until after the last. Null
// while none was made.
bool UseProcessDisplay();
const XDisplay* ProcessDisplay();

}  // namespace corvanta::test

// Skips the test when the process has no real display.
#define REQUIRE_DISPLAY()                                                                    \
  if (!::corvanta::test::ProcessDisplay() || !::corvanta::test::ProcessDisplay()->Up())      \
  GTEST_SKIP() << "no real display: "                                                        \
               << (::corvanta::test::ProcessDisplay() ? ::corvanta::test::ProcessDisplay()->Error() \
                                                      : std::string("not made"))
