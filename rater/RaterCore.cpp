#include "rater/RaterCore.h"

namespace corvanta {

TRaterCore::TRaterCore(TCoreSeams seams)
    : FProgramFolder(StripTrailingBackslash(seams.ProgramFolder)),
      FDialogs(std::move(seams.Dialogs)),
      FClock(seams.Clock ? std::move(seams.Clock) : SystemClock::Shared()),
      FFiles(std::move(seams.Files)),
      FMessagePump(std::move(seams.MessagePump)),
      FMemo(std::move(seams.Memo)) {}

TRaterCore::~TRaterCore() {
  CloseEngineSession();
  CloseDbfSession();
  UnloadEngine();
  Log.reset();
}

void TRaterCore::HandleMessages() const {
  if (FMessagePump) FMessagePump();
}

void TRaterCore::ShowBusy(bool) {}

}  // namespace corvanta
