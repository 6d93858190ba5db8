#pragma once
#include <map>
#include <memory>
#include <string>

#include "support/dbase/Io.h"

namespace corvanta::fuzz {

// Files held in memory, so that a fuzz run touches no disk. Names are exact.
class MemEnv : public dbase::Env {
 public:
  void Put(const std::string& path, std::string data) { files_[path] = std::make_shared<std::string>(std::move(data)); }
  std::unique_ptr<dbase::File> Open(const std::string& path, Mode mode) override;
  bool Exists(const std::string& path) override { return files_.count(path) != 0; }
  bool Remove(const std::string& path) override { return files_.erase(path) != 0; }
  bool Rename(const std::string& from, const std::string& to) override;

 private:
  std::map<std::string, std::shared_ptr<std::string>> files_;
};

}  // namespace corvanta::fuzz
