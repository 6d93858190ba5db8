// The intake: pairs of a name file (".fnm") and a content file (".DMT") in the FTP receive
// folder become files of the receive folder, with a copy in the backup folder.
#include <unistd.h>

#include <cerrno>

#include "rater/RaterCore.h"
#include "support/FileSys.h"

namespace corvanta {

namespace {

// Name files are short; a longer first line is no file name anyway.
constexpr std::size_t kMaxTargetLength = 4096;

// Bids are confidential: their backup copies are for the program's owner alone.
constexpr unsigned kBackupMode = 0600;

// The first line up to CR or LF, untrimmed; "" when the file cannot be read or is no regular
// file of its own (a link is not followed).
std::string FirstLine(const std::string& path) {
  const FileSys::UniqueFd f = FileSys::OpenPlain(path);
  std::string text;
  if (!f) return text;
  char buf[512];
  while (text.size() <= kMaxTargetLength) {
    const ssize_t n = ::read(f.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.find_first_of("\r\n") != std::string::npos) break;
  }
  return text.substr(0, text.find_first_of("\r\n"));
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
    // A content file that is a link, a folder or a FIFO is refused: the pair stays, as for an unsafe name.
    if (FileSys::Entry(content) == FileSys::EntryKind::Other) continue;
    FileSys::CopyFile(content, BackupFolder + target, false, kBackupMode);
    MoveFileReplace(content, RecvFolder + target);
    if (FileSys::FileExists(RecvFolder + target)) FileSys::DeleteFile(folder + entry);
    // Written for every pair taken up, also when its content has not arrived yet.
    Log->LogFmt("Moved from FTP Server to: %s", RecvFolder + target);
  }
  Log->Flush("");
}

}  // namespace corvanta
