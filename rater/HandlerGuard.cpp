// The one guard around every handler the window runs: an error is shown and logged, as the
// platform's default handler does, and the program goes on.
#include "rater/HandlerGuard.h"

#include <exception>

#include "rater/Rater.h"

namespace corvanta {

namespace {

constexpr const char* kUnknownError = "Unknown error";

}  // namespace

std::optional<std::string> ErrorOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::string(kUnknownError);
  }
  return std::nullopt;
}

void TMainRateForm::ShowError(const std::string& message) {
  // The core's dialogs write the box's text to the day log as well.
  FDialogs->Message(kApplicationTitle, message, Dialogs::Icon::Error);
}

void TMainRateForm::Guarded(const std::function<void()>& work) {
  if (const auto error = ErrorOf(work)) ShowError(*error);
}

}  // namespace corvanta
