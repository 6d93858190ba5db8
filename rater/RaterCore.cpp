#include "rater/RaterCore.h"

namespace corvanta {

TRaterCore::TRaterCore(TCoreSeams seams)
    : FProgramFolder(StripTrailingBackslash(seams.ProgramFolder)),
      FDialogs(std::move(seams.Dialogs)),
      FClock(seams.Clock ? std::move(seams.Clock) : SystemClock::Shared()),
      FFiles(std::move(seams.Files)),
      FMessagePump(std::move(seams.MessagePump)),
      FMessageWait(std::move(seams.MessageWait)),
      FMemo(std::move(seams.Memo)) {}

TRaterCore::~TRaterCore() {
  CloseEngineSession();
  CloseDbfSession();
  UnloadEngine();
  Log.reset();
}

void TRaterCore::HandleMessages() const {
  if (!FMessagePump) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - FLastMessages < kMessageInterval) return;
  FLastMessages = now;
  FMessagePump();
}

void TRaterCore::ShowBusy(bool) {}

}  // namespace corvanta
