/*
 * Gives a test process its own X server and window manager. The constructor looks for the needed
 * programs on PATH and then tries Start up to three times; error_ ends up empty only on success.
 * The window queries run command-line X tools, send the output to files in the temporary folder
 * and pick the answer out of the text. A gtest environment holds the display that the whole
 * process shares.
 */
#include "testsupport/XDisplay.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "testsupport/Process.h"

namespace corvanta::test {
namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Polls until done() or about `ms` milliseconds passed.
template <typename F>
bool WaitUntil(F done, int ms) {
  // Only the sleeps are counted, so slow done() calls stretch the limit; 10000 allows 500 polls,
  // with one last check after them.
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

void Stop(pid_t pid) {
  // -1 marks a process that was not started, and kill(-1) would signal every process this user may
  // signal.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  WaitProgram(pid);
}

}  // namespace

XDisplay::XDisplay() {
  for (const char* program : {"Xvfb", "openbox", "xwininfo", "xprop", "xdotool"}) {
    if (!OnPath(program)) {
      error_ = std::string(program) + " is not installed (scripts/install-deps installs it)";
      return;
    }
  }
  // On a busy machine a display can fail to come up (another server taking the number
  // meanwhile, say): a few fresh tries.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) {
      // The manager is a client of the server, so it stops first. Resetting both to -1 keeps a
      // later Stop away from a pid that has already ended.
      Stop(manager_);
      Stop(server_);
      manager_ = server_ = -1;
    }
    error_ = Start();
    if (error_.empty()) return;
  }
}

std::string XDisplay::Start() {
  // Xvfb picks a free display number itself and writes it on the given descriptor.
  const std::string number = dir_ / "display";
  ::unlink(number.c_str());
  server_ = StartProgram({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                         "", number, dir_ / "xvfb.log");
  // The newline shows that the number is complete; without this check a "1" could be the start of
  // "12".
  if (!WaitUntil([&] { return !ReadFile(number).empty() && ReadFile(number).back() == '\n'; }, 10000))
    return "Xvfb did not start: " + ReadFile(dir_ / "xvfb.log");
  std::string digits = ReadFile(number);
  digits.pop_back();
  name_ = ":" + digits;
  ::setenv("DISPLAY", name_.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  // openbox finds the server through DISPLAY, so the variable has to be set before this start.
  manager_ = StartProgram({"openbox", "--sm-disable"}, "", dir_ / "openbox.log");
  // openbox announces itself on the root window once it manages the screen.
  const auto managed = [&] {
    const std::string out = dir_ / "wm";
    return RunProgram({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, "", out) == 0 &&
           ReadFile(out).find("window id") != std::string::npos;
  };
  if (!WaitUntil(managed, 10000))
    return "openbox did not start on " + name_ + ": " + ReadFile(dir_ / "openbox.log") + " (Xvfb: " +
           ReadFile(dir_ / "xvfb.log") + ")";
  return "";
}

XDisplay::~XDisplay() {
  Stop(manager_);
  Stop(server_);
}

std::string XDisplay::WindowInfo(unsigned long window, const std::string& field) const {
  const std::string out = dir_ / "xwininfo";
  if (RunProgram({"xwininfo", "-id", std::to_string(window)}, "", out) != 0) return "";
  std::istringstream lines(ReadFile(out));
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(field + ":");
    // For "Map State: IsViewable" the value starts at the first non-blank after the colon.
    if (at != std::string::npos) return line.substr(line.find_first_not_of(' ', at + field.size() + 1));
  }
  return "";
}

}  // namespace corvanta::test

namespace corvanta::test {

std::string XDisplay::ManagedState(unsigned long window) const {
  const std::string out = dir_ / "xprop";
  if (RunProgram({"xprop", "-id", std::to_string(window), "WM_STATE"}, "", out) != 0) return "";
  const std::string text = ReadFile(out);
  const std::string label = "window state: ";
  const auto at = text.find(label);
  if (at == std::string::npos) return "";
  const auto from = at + label.size();
  // With no newline after the label, the count is larger than what remains and substr takes the
  // rest of the text.
  return text.substr(from, text.find('\n', from) - from);
}

bool XDisplay::Minimise(unsigned long window) const {
  return RunProgram({"xdotool", "windowminimize", std::to_string(window)}) == 0;
}

}  // namespace corvanta::test

namespace corvanta::test {
namespace {

XDisplay* gDisplay = nullptr;

class DisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { gDisplay = new XDisplay; }
  void TearDown() override {
    delete gDisplay;
    gDisplay = nullptr;
  }
};

}  // namespace

bool UseProcessDisplay() {
  // The local static registers the environment once, however many test files call this; gtest then
  // owns the object and deletes it.
  static const bool registered = (::testing::AddGlobalTestEnvironment(new DisplayEnvironment), true);
  return registered;
}

const XDisplay* ProcessDisplay() { return gDisplay; }

}  // namespace corvanta::test
