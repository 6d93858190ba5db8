#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace corvanta {

// How the library reaches the window without depending on it: the program sets both hooks
// once at start-up (the window passes Qt's processEvents and its error dialog); tests set
// their own. Both are called on the interface thread only.

// Handles pending window messages; called while a statement executes. No hook: nothing.
void SetMessageHook(std::function<void()> hook);
void HandlePendingMessages();

// Shows a reported diagnostic as a modal error message. No hook: the text goes to stderr.
void SetErrorDialogHook(std::function<void(const std::string&)> hook);
void ShowErrorDialog(const std::string& text);

// The 32-bit millisecond tick counter of a monotonic clock; differences are taken unsigned,
// so a wrap between two readings still gives the elapsed time.
std::uint32_t GetTickCount();

}  // namespace corvanta
