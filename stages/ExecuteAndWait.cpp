#include "rater/RaterCore.h"
#include "support/ChildProcess.h"

namespace corvanta {

bool TRaterCore::ExecuteAndWait(const std::string& program, const std::vector<std::string>& parameters,
                                const std::string& folder) {
  // A bare name is the program beside the executable, where a name without a folder is
  // looked for first on the system the settings come from.
  const std::string path = program.find('/') == std::string::npos ? ProgramFolder() + "/" + program : program;
  return RunAndWait(path, parameters, folder);
}

}  // namespace corvanta
