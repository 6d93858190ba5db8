// The intake: pairs of a name file (".fnm") and a content file (".DMT") in the FTP receive
// folder become files of the receive folder, with a copy in the backup folder.
#include "rater/RaterCore.h"
#include "support/FileSys.h"

namespace corvanta {

namespace {

// Name files are short; a longer first line is no file name anyway.
constexpr std::size_t kMaxTargetLength = 4096;

// The first line up to CR or LF, untrimmed; "" when the file cannot be read.
std::string FirstLine(const std::string& path) {
  FileSys::UniqueFile f = FileSys::Open(path, "rb");
  std::string line;
  if (!f) return line;
  for (int c; line.size() <= kMaxTargetLength && (c = std::fgetc(f.get())) != EOF && c != '\r' && c != '\n';)
    line.push_back(static_cast<char>(c));
  return line;
}

// A name of a file in the receive folder itself: more than four characters, and nothing that
// would reach another folder.
bool PlainTarget(const std::string& target) {
  return target.size() > 4 && target.size() <= kMaxTargetLength && target != "." && target != ".." &&
         target.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

void TRaterCore::FetchFtpBids() {
  const std::string folder = StripTrailingBackslash(FtpRecvDir) + "/";
  for (const std::string& entry : FileSys::ListFiles(folder, "*.fnm")) {
    HandleMessages();
    const std::string target = FirstLine(folder + entry);
    if (!PlainTarget(target)) continue;  // looked at again at the next cycle
    const std::string content = folder + entry.substr(0, entry.size() - 3) + "DMT";
    FileSys::CopyFile(content, BackupFolder + target, false);
    MoveFileReplace(content, RecvFolder + target);
    if (FileSys::FileExists(RecvFolder + target)) FileSys::DeleteFile(folder + entry);
    // Written for every pair taken up, also when its content has not arrived yet.
    Log->LogFmt("Moved from FTP Server to: %s", RecvFolder + target);
  }
  Log->Flush("");
}

}  // namespace corvanta
