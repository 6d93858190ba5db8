/*
 * Falls back to stderr when no error dialog was handed in, and supplies the millisecond counter
 * with which calls are timed.
 */
#include "odbc/PlatformHooks.h"

#include <chrono>
#include <cstdio>

namespace corvanta {

void TODBCHooks::Error(const std::string& text) const {
  if (ShowError)
    ShowError(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

std::uint32_t GetTickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}

}  // namespace corvanta
