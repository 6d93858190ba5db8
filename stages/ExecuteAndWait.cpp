#include "rater/RaterCore.h"
#include "support/ChildProcess.h"

namespace corvanta {

bool TRaterCore::ExecuteAndWait(const std::string& program, const std::vector<std::string>& parameters,
                                const std::string& folder) {
  // The program is ending: a run that a Close would cut short is not begun.
  if (CloseRequested) return false;
  // A bare name is the program beside the executable, where a name without a folder is
  // looked for first on the system the settings come from.
  const std::string path = program.find('/') == std::string::npos ? ProgramFolder() + "/" + program : program;
  // No window message is handled while the program runs, so a Close can come only as a
  // signal; it ends the program, and the cycle carries out the Close at its end.
  const ChildRun run = RunAndWaitUnlessStopped(path, parameters, folder, FCloseSignalFd);
  if (run == ChildRun::Stopped) RequestClose();
  return run == ChildRun::Ended;
}

}  // namespace corvanta
