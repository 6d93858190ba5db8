#include "testsupport/Python.h"

#include <sys/wait.h>

#include <cstdio>

#include "testsupport/TempDir.h"

namespace corvanta::test {
namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::string RunPython(const std::string& script, const std::vector<std::string>& args, int& status) {
  TempDir dir;
  const std::string file = dir / "script.py";
  WriteFile(file, script);
  std::string command = "/usr/bin/python3 " + Quote(file);
  for (const auto& a : args) command += " " + Quote(a);
  status = -1;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int rc = ::pclose(pipe);
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

}  // namespace corvanta::test
