/*
 * Keeps a time-stamped log in memory and appends it to a file in batches, next to helpers for
 * version text and file removal. Add, AddNoFlush and Flush take FLock and hand over to AddUnlocked
 * and FlushUnlocked, which expect it to be held; the mutex is not recursive, so code under the
 * lock must not call the public methods. FlushUnlocked picks the day's file, creates it if needed,
 * opens it for this one batch and writes header, pending lines and message in that order. A line
 * leaves the pending list only after it was written in full, or when the list is at its bound.
 */
#include "support/MessLog.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "Version.h"
#include "support/FileSys.h"

namespace corvanta {
namespace {

// Two tries with one pause between them; FlushUnlocked sleeps with the lock held, so other logging
// threads wait as well.
constexpr int kOpenAttempts = 2;
constexpr auto kRetryPause = std::chrono::milliseconds(87);

// Fixes the path at construction, so a later change of working directory does not move the log. If
// getcwd fails the name stays relative.
std::string Absolute(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return name;
  return FileSys::Join(cwd, name);
}

// Opens an existing file for reading and writing; -1 when it cannot be opened.
FileSys::UniqueFd OpenForAppend(const std::string& path) {
  // Without O_CREAT a missing file is an error here; FlushUnlocked creates files itself so that it
  // knows when a header is due.
  return FileSys::UniqueFd(::open(FileSys::Resolve(path).c_str(), O_RDWR | O_CLOEXEC));
}

}  // namespace

std::string ExecutablePath() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string GetFileVersionText(const std::string& fileName, bool threeDigits) {
  try {
    // Only the running executable carries version information on this platform.
    if (!fileName.empty() && fileName != ExecutablePath()) return "";
    const int parts[4] = {CORVANTA_VERSION_MAJOR, CORVANTA_VERSION_MINOR, CORVANTA_VERSION_PATCH,
                          CORVANTA_VERSION_BUILD};
    const char* pattern = threeDigits ? "%.3d." : "%d.";
    std::string text;
    for (int i = 0; i < 3; ++i) text += Format(pattern, parts[i]);
    text += Format(threeDigits ? "%.3d" : "%d", parts[3]);
    return text;
  } catch (...) {
    return "";
  }
}

std::string GetVersionLine(const std::string& fileName, bool threeDigits) {
  const std::string name = fileName.empty() ? ExecutablePath() : fileName;
  // Passes on the original fileName, as the empty one already stands for the running executable.
  return name + "   Version - " + GetFileVersionText(fileName, threeDigits);
}

void ForceDeleteFile(const std::string& fileName) {
  try {
    const std::string path = FileSys::Resolve(fileName);
    struct stat st {};
    // Adds the owner's write permission and keeps the other mode bits.
    if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), st.st_mode | S_IWUSR);
    if (::unlink(path.c_str()) == 0) return;
    ::unlink((path + ".del").c_str());
    ::rename(path.c_str(), (path + ".del").c_str());
  } catch (...) {
  }
}

TMessLog::TMessLog(const std::string& fileName, bool deleteOld, bool rolling, bool byDayOfMonth, bool noHeader,
                   std::shared_ptr<const Clock> clock)
    : TMessLog(fileName, "Start Log", deleteOld, rolling, byDayOfMonth, noHeader, std::move(clock)) {}

TMessLog::TMessLog(const std::string& fileName, const std::string& startText, bool deleteOld, bool rolling,
                   bool byDayOfMonth, bool noHeader, std::shared_ptr<const Clock> clock)
    : FClock(clock ? std::move(clock) : SystemClock::Shared()) {
  FMaxLines = 250;
  FFileName = Absolute(fileName.empty() ? "Messages.log" : fileName);
  const std::string folder = FileSys::DirName(FFileName);
  if (!folder.empty()) FileSys::MakeDirs(folder);
  FDeleteOld = deleteOld;
  FRolling = rolling;
  FByDayOfMonth = byDayOfMonth;
  // When rolling, a file already there for today is kept and continued, even with deleteOld;
  // removal waits for the change of day in FlushUnlocked.
  if (FRolling) {
    FCurrentFile = GetDayFileName();
  } else {
    FCurrentFile = FFileName;
    if (FDeleteOld && FileSys::Exists(FCurrentFile)) ForceDeleteFile(FCurrentFile);
  }
  FNeedHeader = !noHeader;
  FStarted = !startText.empty();
  // Only buffers the line, unless the threshold is reached; the file is first touched by a flush.
  if (FStarted) Add(startText);
}

TMessLog::~TMessLog() {
  // An exception leaving a destructor would end the program, so a failed last write is dropped
  // silently.
  try {
    Flush(FStarted ? "End Log" : "");
  } catch (...) {
  }
}

std::string TMessLog::TimeStamp(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d %02d/%02d/%02d", t.hour, t.minute, t.second, t.millisecond,
                t.day, t.month, t.year % 100);
  return buf;
}

std::string TMessLog::Stamp(const std::string& s) const { return TimeStamp(FClock->Now()) + " - " + s; }

void TMessLog::Keep(std::string line) {
  // While the file stays unwritable the list is bounded; the oldest lines give way.
  while (FLines.size() >= kMaxPendingLines) FLines.pop_front();
  FLines.push_back(std::move(line));
}

int TMessLog::AddUnlocked(const std::string& s) {
  Keep(Stamp(s));
  return static_cast<int>(FLines.size()) - 1;
}

int TMessLog::Add(const std::string& s) {
  std::lock_guard<std::mutex> lock(FLock);
  int result = AddUnlocked(s);
  // With the limit at 250 the 250th pending line triggers the write. A limit of zero or less turns
  // this off, leaving the writing to Flush. The -1 tells that a write was tried; lines may still
  // be pending if the file could not be opened.
  if (FMaxLines > 0 && static_cast<int>(FLines.size()) >= FMaxLines) {
    FlushUnlocked("");
    result = -1;
  }
  return result;
}

int TMessLog::AddNoFlush(const std::string& s) {
  std::lock_guard<std::mutex> lock(FLock);
  return AddUnlocked(s);
}

void TMessLog::Flush(const std::string& msg) {
  std::lock_guard<std::mutex> lock(FLock);
  FlushUnlocked(msg);
}

std::size_t TMessLog::PendingCount() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FLines.size();
}

void TMessLog::SetMaxLines(int maxLines) {
  std::lock_guard<std::mutex> lock(FLock);
  FMaxLines = maxLines;
}

int TMessLog::TodayNumber() const {
  const LocalTime now = FClock->Now();
  return FByDayOfMonth ? now.day : now.dayOfWeek;
}

std::string TMessLog::GetDayFileName() {
  // Also records the day the name was made for, which FlushUnlocked compares with today. The name
  // is built from FFileName each time, so numbers do not pile up: "app.log" gives "app7.log" on
  // day 7.
  FDay = TodayNumber();
  const std::string folder = FileSys::DirName(FFileName);
  const std::string name = FileSys::BaseName(FFileName);
  const auto dot = name.find_last_of('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  return Format("%s%d%s", folder.empty() ? stem : FileSys::Join(folder, stem), FDay, ext);
}

bool TMessLog::WriteLine(int fd, const std::string& s, int width) {
  std::string line = s;
  // A positive width pads short lines and cuts longer ones. FlushUnlocked passes 0, and its count
  // of line size + 2 depends on that.
  if (width > 0) line.resize(static_cast<std::size_t>(width), ' ');
  line += "\r\n";
  return FileSys::WriteFully(fd, line.data(), line.size());
}

void TMessLog::FlushUnlocked(const std::string& msg) {
  if (FLines.empty() && msg.empty()) return;
  // The day is checked at writing time, so lines stamped before midnight but still pending go into
  // the new day's file. With FDeleteOld, the file left under the same number from an earlier week
  // or month is removed first.
  if (FRolling && TodayNumber() != FDay) {
    FCurrentFile = GetDayFileName();
    if (FDeleteOld && FileSys::Exists(FCurrentFile)) ForceDeleteFile(FCurrentFile);
  }
  if (!FileSys::Exists(FCurrentFile)) {
    const int fd = ::open(FileSys::Resolve(FCurrentFile).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      FNeedHeader = true;
    }
  }
  FileSys::UniqueFd file;
  for (int attempt = 0; attempt < kOpenAttempts && !file; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kRetryPause);
    file = OpenForAppend(FCurrentFile);
  }
  if (!file) return;  // lines stay pending; msg is lost
  // The file is not opened with O_APPEND, so the position is set by hand; end then marks the last
  // complete line.
  off_t end = ::lseek(file.get(), 0, SEEK_END);
  if (end < 0) return;
  // A line the disk takes only in part is cut off again: it stays pending and goes out
  // whole at a later write, so no line is torn or glued to the next.
  const auto put = [&](const std::string& line) {
    if (WriteLine(file.get(), line, 0)) {
      end += static_cast<off_t>(line.size() + 2);
      return true;
    }
    if (::ftruncate(file.get(), end) == 0) ::lseek(file.get(), end, SEEK_SET);
    return false;
  };
  bool ok = true;
  if (FNeedHeader) {
    // The 21 dots are as wide as a stamp such as "10:11:12.345 02/01/24", so the header lines up
    // with the entries. The flag stays set until the header was written.
    ok = put(std::string(21, '.') + " - " + GetVersionLine("", false));
    if (ok) FNeedHeader = false;
  }
  std::size_t written = 0;
  while (ok && written < FLines.size()) {
    ok = put(FLines[written]);
    if (ok) ++written;
  }
  FLines.erase(FLines.begin(), FLines.begin() + static_cast<std::ptrdiff_t>(written));
  if (!msg.empty()) {
    std::string line = Stamp(msg);
    // After a failure msg is not tried, as it would overtake older lines; it joins the pending
    // ones with the stamp it already has.
    if (!ok || !put(line)) Keep(std::move(line));
  }
}

void TMessLog::LogFormatError(const std::string& fmt, const std::string& message) {
  try {
    const std::string first = "TMessLog Format() Exception!";
    const std::string second = " - " + message + "  " + fmt;
    // For this error the two lines are only buffered, so reporting it does not open the log file
    // again; other errors are written at once. The caller must not hold FLock, as both ways take
    // it.
    if (message.compare(0, 16, "Cannot open file") == 0) {
      AddNoFlush(first);
      AddNoFlush(second);
    } else {
      Flush(first);
      Flush(second);
    }
  } catch (...) {
  }
}

}  // namespace corvanta
