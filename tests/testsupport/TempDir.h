#pragma once
#include <string>

namespace corvanta::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(const std::string& name) const;

 private:
  std::string path_;
};

// Writes `data` to `path`, creating the folders on the way; fails the test on error.
void WriteFile(const std::string& path, const std::string& data);
// The whole file, or "" when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace corvanta::test
