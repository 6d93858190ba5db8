#pragma once
#include <string>

#include "support/FileSys.h"

namespace corvanta {

// A text file of the cost-model exchange, created anew and written line by line with CR LF
// ends. Ok() tells whether every line reached the file; a file that failed is removed, so
// the program never reads half of it.
class TCostModelTextFile {
 public:
  explicit TCostModelTextFile(const std::string& path);
  ~TCostModelTextFile();
  TCostModelTextFile(const TCostModelTextFile&) = delete;
  TCostModelTextFile& operator=(const TCostModelTextFile&) = delete;

  void WriteLine(const std::string& line);
  // Closes the file; true when it was created and every line was written.
  bool Close();

 private:
  std::string path_;
  FileSys::UniqueFile file_;
  bool ok_;
};

}  // namespace corvanta
