#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace corvanta {

// How a connection reaches the window without depending on it: whoever creates a TODBC hands
// these in (the program passes its message pump and its error dialog; tests pass their own or
// none). Its statements use their connection's hooks. Both are called on the interface
// thread only.
struct TODBCHooks {
  // Handles pending window messages; called at least every 20 ms while a connect or a
  // statement waits for the driver. Empty: nothing.
  std::function<void()> HandleMessages;
  // Shows a reported diagnostic as a modal error message. Empty: the text goes to stderr.
  std::function<void(const std::string&)> ShowError;

  void Pump() const {
    if (HandleMessages) HandleMessages();
  }
  void Error(const std::string& text) const;
};

// The 32-bit millisecond tick counter of a monotonic clock; differences are taken unsigned,
// so a wrap between two readings still gives the elapsed time.
std::uint32_t GetTickCount();

}  // namespace corvanta
