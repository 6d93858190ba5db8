/*
 * Builds the core from its seams, limits how often long loops handle messages, and releases
 * sessions and engine before the log.
 */
#include "rater/RaterCore.h"

#include "rater/LoggedDialogs.h"

namespace corvanta {

TRaterCore::TRaterCore(TCoreSeams seams)
    : FProgramFolder(StripTrailingBackslash(seams.ProgramFolder)),
      // Every box's text reaches the day log once there is one.
      FDialogs(std::make_shared<TLoggedDialogs>(std::move(seams.Dialogs),
                                                [this](const std::string& line) {
                                                  if (Log) Log->Flush(line);
                                                })),
      FClock(seams.Clock ? std::move(seams.Clock) : SystemClock::Shared()),
      FFiles(std::move(seams.Files)),
      FMessagePump(std::move(seams.MessagePump)),
      FMessageWait(std::move(seams.MessageWait)),
      FMemo(std::move(seams.Memo)),
      FCloseSignalFd(seams.CloseSignalFd) {}

TRaterCore::~TRaterCore() {
  // The session closes through entry points that live in the library, so unloading must come
  // later.
  CloseEngineSession();
  CloseDbfSession();
  UnloadEngine();
  Log.reset();
}

void TRaterCore::HandleMessages() const {
  if (!FMessagePump) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - FLastMessages < kMessageInterval) return;
  // Stamped before the pump runs, so a handler calling back within 10 ms starts no nested pass.
  FLastMessages = now;
  FMessagePump();
}

void TRaterCore::ShowBusy(bool) {}

void TRaterCore::RequestClose() {
  // Set first, so code resumed by a closing dialog sees it.
  CloseRequested = true;
  FDialogs->CloseAll();
}

}  // namespace corvanta
