#include "testsupport/Python.h"

#include "testsupport/Process.h"
#include "testsupport/TempDir.h"

namespace corvanta::test {
std::string RunPython(const std::string& script, const std::vector<std::string>& args, int& status) {
  TempDir dir;
  const std::string file = dir / "script.py";
  WriteFile(file, script);
  std::vector<std::string> argv = {"/usr/bin/python3", file};
  argv.insert(argv.end(), args.begin(), args.end());
  // Its error output goes to a file of its own, so the standard output stays parseable.
  status = RunProgram(argv, "", dir / "stdout", dir / "stderr");
  return ReadFile(dir / "stdout");
}

}  // namespace corvanta::test
