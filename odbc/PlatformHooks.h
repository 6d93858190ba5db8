#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace corvanta {

// A sleep of the interface thread that ends when a window message arrives or another thread
// wakes it, so a wait for the driver costs nothing and the window is still served at once.
struct TMessageWait {
  // On the interface thread: sleeps until a window message arrives or Wake is called, and
  // handles the messages that arrived. May return early; the caller looks again.
  std::function<void()> Wait;
  // From any thread: ends the Wait in progress, or the next one when none is.
  std::function<void()> Wake;

  explicit operator bool() const { return Wait && Wake; }
};

// How a connection reaches the window without depending on it: whoever creates a TODBC hands
// these in (the program passes its message pump, its message wait and its error dialog;
// tests pass their own or none). Its statements use their connection's hooks. All but
// MessageWait.Wake are called on the interface thread only.
struct TODBCHooks {
  // Handles pending window messages; called at least every 20 ms while a connect or a
  // statement waits for the driver, unless MessageWait is given. Empty: nothing.
  std::function<void()> HandleMessages;
  // Shows a reported diagnostic as a modal error message. Empty: the text goes to stderr.
  std::function<void(const std::string&)> ShowError;
  // With it, a wait for the driver that lasts beyond the window's 10 ms sleeps in it, and the
  // worker wakes it with the result; without, the wait sleeps on the worker's own signal
  // (waking for HandleMessages).
  TMessageWait MessageWait = {};

  void Pump() const {
    if (HandleMessages) HandleMessages();
  }
  void Error(const std::string& text) const;
};

// The 32-bit millisecond tick counter of a monotonic clock; differences are taken unsigned,
// so a wrap between two readings still gives the elapsed time.
std::uint32_t GetTickCount();

}  // namespace corvanta
