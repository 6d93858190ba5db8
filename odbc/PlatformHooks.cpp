#include "odbc/PlatformHooks.h"

#include <chrono>
#include <cstdio>

namespace corvanta {

namespace {
std::function<void()>& MessageHook() {
  static std::function<void()> hook;
  return hook;
}
std::function<void(const std::string&)>& ErrorDialogHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}
}  // namespace

void SetMessageHook(std::function<void()> hook) { MessageHook() = std::move(hook); }

void HandlePendingMessages() {
  if (auto& hook = MessageHook()) hook();
}

void SetErrorDialogHook(std::function<void(const std::string&)> hook) {
  ErrorDialogHook() = std::move(hook);
}

void ShowErrorDialog(const std::string& text) {
  if (auto& hook = ErrorDialogHook())
    hook(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

std::uint32_t GetTickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}

}  // namespace corvanta
