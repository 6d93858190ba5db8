#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "support/Clock.h"
#include "support/Format.h"

namespace corvanta {

// Version text of a module: four parts joined by full stops ("12.1.2.0", or "012.001.002.000"
// with threeDigits). An empty fileName means the running executable, whose version is the
// project's version compiled in; any other file carries none and gives "".
std::string GetFileVersionText(const std::string& fileName, bool threeDigits);
// fileName (empty = the running executable's full path) + "   Version - " + its version text.
std::string GetVersionLine(const std::string& fileName, bool threeDigits);
// Removes a file, read-only or not; failing that, renames it to its name + ".del". Never fails.
void ForceDeleteFile(const std::string& fileName);
// Full path of the running executable.
std::string ExecutablePath();

// The program's buffered, time-stamped log: lines are stamped when added and appended to the
// file in batches (at 250 pending lines or at each Flush), one file per day number when rolling.
class TMessLog {
 public:
  TMessLog(const std::string& fileName, bool deleteOld, bool rolling, bool byDayOfMonth, bool noHeader,
           std::shared_ptr<const Clock> clock = nullptr);
  // The full constructor; an empty startText logs no start line and no "End Log".
  TMessLog(const std::string& fileName, const std::string& startText, bool deleteOld, bool rolling,
           bool byDayOfMonth, bool noHeader, std::shared_ptr<const Clock> clock = nullptr);
  // Writes what is pending and then "End Log" when a start text was logged.
  ~TMessLog();
  TMessLog(const TMessLog&) = delete;
  TMessLog& operator=(const TMessLog&) = delete;

  // Stamps and buffers s; the line's index among the pending lines, or -1 when this call
  // reached the threshold and wrote the pending lines out.
  int Add(const std::string& s);
  // Stamps and buffers s without the threshold check; the line's index.
  int AddNoFlush(const std::string& s);
  // Writes every pending line now, then msg as a stamped line when it is not empty.
  void Flush(const std::string& msg);
  // Formats fmt with args and logs the text as Flush does; a format error is logged as two
  // lines instead. Never raises; always -1.
  template <typename... Args>
  int LogFmt(const std::string& fmt, const Args&... args) {
    return LogFmtText(fmt, [&] { return Format(fmt, args...); });
  }

  // The stamp of a line: "hh:nn:ss.zzz dd/mm/yy".
  static std::string TimeStamp(const LocalTime& t);

  // Inspection, for tests and the program.
  std::size_t PendingCount() const;
  const std::string& FileName() const { return FFileName; }
  const std::string& CurrentFile() const { return FCurrentFile; }
  int MaxLines() const { return FMaxLines; }
  void SetMaxLines(int maxLines);
  // Lines kept at most while the file cannot be written; the oldest give way first.
  static constexpr std::size_t kMaxPendingLines = 100000;

 private:
  template <typename F>
  int LogFmtText(const std::string& fmt, F&& format);
  void LogFormatError(const std::string& fmt, const std::string& message);
  std::string Stamp(const std::string& s) const;
  int AddUnlocked(const std::string& s);
  void FlushUnlocked(const std::string& msg);
  // Writes s + CR LF; false when not every byte reached the file.
  static bool WriteLine(int fd, const std::string& s, int width);
  void Keep(std::string line);
  std::string GetDayFileName();
  int TodayNumber() const;

  std::string FFileName;
  std::string FCurrentFile;
  mutable std::mutex FLock;
  bool FDeleteOld = false;
  bool FRolling = false;
  bool FByDayOfMonth = false;
  int FDay = 0;
  bool FStarted = false;
  bool FNeedHeader = false;
  int FMaxLines = 250;
  std::deque<std::string> FLines;
  std::shared_ptr<const Clock> FClock;
};

template <typename F>
int TMessLog::LogFmtText(const std::string& fmt, F&& format) {
  try {
    std::string text;
    try {
      text = format();
    } catch (const std::exception& e) {
      LogFormatError(fmt, e.what());
      return -1;
    }
    Flush(text);
  } catch (...) {
  }
  return -1;
}

}  // namespace corvanta
