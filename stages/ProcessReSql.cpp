// Re-export triggers: each "*.txt" file in Recv/ReSQL names a bid to export again.
#include "rater/RaterCore.h"
#include "support/AsciiCase.h"
#include "support/FileSys.h"

namespace corvanta {

namespace {

// Deletes the trigger however its export ends, so a bid that cannot be exported is not
// tried again at every cycle.
class TTriggerFile {
 public:
  explicit TTriggerFile(std::string path) : path_(std::move(path)) {}
  ~TTriggerFile() { FileSys::DeleteFile(path_); }
  TTriggerFile(const TTriggerFile&) = delete;
  TTriggerFile& operator=(const TTriggerFile&) = delete;

 private:
  std::string path_;
};

}  // namespace

bool TRaterCore::ProcessReSql() {
  bool found = false;
  const std::string folder = RecvFolder + "ReSQL";
  for (const std::string& name : FileSys::ListFiles(folder, "*.txt")) {
    HandleMessages();
    ShowBusy(true);
    found = true;
    TTriggerFile trigger(FileSys::Join(folder, name));
    ConvertToSql(AsciiLower(name.substr(0, name.rfind('.'))));
  }
  return found;
}

}  // namespace corvanta
