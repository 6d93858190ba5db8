/*
 * Carries one result through the file's life: it can only turn from good to bad, so after a failed
 * write later lines are skipped and Close deletes the file.
 */
#include "stages/CostModelFiles.h"

#include <cstdio>

namespace corvanta {

TCostModelTextFile::TCostModelTextFile(const std::string& path)
    : path_(path), file_(FileSys::Open(path, "wb")), ok_(file_ != nullptr) {}

TCostModelTextFile::~TCostModelTextFile() { Close(); }

void TCostModelTextFile::WriteLine(const std::string& line) {
  if (!file_ || !ok_) return;
  ok_ = std::fwrite(line.data(), 1, line.size(), file_.get()) == line.size() &&
        std::fwrite("\r\n", 1, 2, file_.get()) == 2;
}

bool TCostModelTextFile::Close() {
  if (!file_) return ok_;
  // fclose stands left of && so that it runs even after a failed write.
  ok_ = std::fclose(file_.release()) == 0 && ok_;
  if (!ok_) FileSys::DeleteFile(path_);
  return ok_;
}

}  // namespace corvanta
