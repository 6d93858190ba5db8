/*
 * Checks the message log: lines are stamped when added, wait in memory, and go to the file on a
 * flush, when enough have gathered, or when the log object is destroyed. A manual clock shared
 * with the log fixes the stamps and the day number in the file name, so tests can step over
 * midnight. Further tests make the file unwritable or limit its size, to show that waiting lines
 * keep their order and are never written in part. The last two cover forced deletion and version
 * texts.
 */
#include "support/MessLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "support/FileSys.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempDir.h"

using namespace corvanta;
using corvanta::test::ReadFile;
using corvanta::test::TempDir;
using corvanta::test::WriteFile;

namespace {

// Splits the file at CR LF and fails the test if anything follows the last one, so a torn line is
// noticed wherever this helper is used.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  const std::string data = ReadFile(path);
  std::size_t pos = 0;
  while (pos < data.size()) {
    const auto end = data.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    if (end == std::string::npos) break;
    lines.push_back(data.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// The text of a stamped line, checking the stamp's form.
std::string Text(const std::string& line) {
  static const std::regex stamp(R"(^\d\d:\d\d:\d\d\.\d\d\d \d\d/\d\d/\d\d - )");
  EXPECT_TRUE(std::regex_search(line, stamp)) << line;
  // The stamp takes 21 characters, such as "14:02:09.045 21/03/12", and " - " three more, so the
  // text begins at 24. A shorter line gives an empty text instead of an exception from substr.
  return line.size() > 24 ? line.substr(24) : "";
}

bool IsHeader(const std::string& line) {
  // The 21 dots fill the place of a stamp, which lines the header up with the entries below it.
  return line == std::string(21, '.') + " - " + ExecutablePath() + "   Version - 12.1.2.0";
}

struct LogTest : ::testing::Test {
  TempDir dir;
  // Stands at 21 March 2012, 14:02:09.045. It is shared, so setting it in a test also moves the
  // time for logs already built on it.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(MakeLocalTime(2012, 3, 21, 14, 2, 9, 45));
};

}  // namespace

// The inner block matters: "End Log" is written by the destructor, so the file can be complete
// only after the block closes.
TEST_F(LogTest, RunIsHeaderStartLinesEnd) {
  {
    TMessLog log(dir / "log/Tessaly.log", false, true, true, false, clock);
    EXPECT_EQ(log.CurrentFile(), dir / "log/Tessaly21.log");
    EXPECT_FALSE(FileSys::Exists(log.CurrentFile())) << "construction touches no file";
    log.Flush("Scanning: x");
  }
  const auto lines = Lines(dir / "log/Tessaly21.log");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(IsHeader(lines[0])) << lines[0];
  EXPECT_EQ(lines[1], "14:02:09.045 21/03/12 - Start Log");
  EXPECT_EQ(Text(lines[2]), "Scanning: x");
  EXPECT_EQ(Text(lines[3]), "End Log");
}

TEST_F(LogTest, ThresholdWritesAtTheTwoHundredFiftiethLine) {
  TMessLog log(dir / "t.log", "", false, false, false, false, clock);
  // Add returns the line's index among the waiting ones, 0 to 248 here, and -1 when the call has
  // written them out.
  for (int i = 1; i <= 249; ++i) ASSERT_EQ(log.Add("line"), i - 1);
  EXPECT_FALSE(FileSys::Exists(dir / "t.log"));
  EXPECT_EQ(log.Add("line 250"), -1);
  EXPECT_EQ(Lines(dir / "t.log").size(), 251u);  // header + 250
  // Counting starts at 0 again, because the write has emptied the waiting list.
  EXPECT_EQ(log.Add("next"), 0);
  EXPECT_EQ(log.AddNoFlush("more"), 1);
}

TEST_F(LogTest, EmptyFlushTouchesNothingAndEmptyNameIsMessagesLog) {
  const auto old = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back at the end, before the
  // fixture removes the folder. An empty log name is resolved against it.
  std::filesystem::current_path(dir.path());
  {
    TMessLog log("", "", false, false, false, false, clock);
    EXPECT_EQ(log.FileName(), std::filesystem::canonical(dir.path()).string() + "/Messages.log");
    // An empty message adds no line, and with nothing waiting the file is not even created.
    log.Flush("");
    EXPECT_FALSE(FileSys::Exists(dir / "Messages.log"));
  }
  std::filesystem::current_path(old);
}

TEST_F(LogTest, MidnightRollWithAndWithoutDeleteOld) {
  for (bool deleteOld : {false, true}) {
    SCOPED_TRACE(deleteOld);
    TempDir d;
    // Set before the log is built, and again for the second case, since the first one leaves the
    // clock on the 22nd.
    clock->Set(MakeLocalTime(2012, 3, 21, 23, 59, 59, 500));
    WriteFile(d / "L22.log", "old month\r\n");
    WriteFile(d / "L21.log", "earlier run\r\n");
    TMessLog log(d / "L.log", "", deleteOld, true, true, false, clock);
    log.AddNoFlush("before midnight");
    log.Flush("");
    // An existing day file is appended to, whatever DeleteOld says.
    auto today = Lines(d / "L21.log");
    // The old line, a header and the new line: the first write of a run adds a header even to a
    // file that already has content.
    ASSERT_EQ(today.size(), 3u);
    EXPECT_EQ(today[0], "earlier run");
    EXPECT_TRUE(IsHeader(today[1]));

    // Stamped now, at 23:59:59.500, but still waiting when the day changes. The flush picks its
    // file by the time of writing, so this line lands in L22.log with the old day's stamp.
    log.AddNoFlush("late line");
    clock->Set(MakeLocalTime(2012, 3, 22, 0, 0, 1, 0));
    log.Flush("after midnight");
    const auto next = Lines(d / "L22.log");
    if (deleteOld) {
      // The file of that day number from an earlier month is replaced, with a header.
      ASSERT_EQ(next.size(), 3u);
      EXPECT_TRUE(IsHeader(next[0]));
      EXPECT_EQ(next[1], "23:59:59.500 21/03/12 - late line");
      EXPECT_EQ(Text(next[2]), "after midnight");
    } else {
      // Here the roll appends without a header, since this run has already written one to L21.log.
      // That leaves the old line and the two new ones.
      ASSERT_EQ(next.size(), 3u);
      EXPECT_EQ(next[0], "old month");
      EXPECT_EQ(Text(next[1]), "late line");
    }
  }
}

TEST_F(LogTest, DayOfWeekNumbersFromSunday) {
  clock->Set(MakeLocalTime(2012, 3, 18));  // Sunday
  TMessLog sunday(dir / "W.log", "", false, true, false, false, clock);
  EXPECT_EQ(sunday.CurrentFile(), dir / "W1.log");
  clock->Set(MakeLocalTime(2012, 3, 24));  // Saturday
  // Without an extension the day number simply goes at the end of the name.
  TMessLog saturday(dir / "W", "", false, true, false, false, clock);
  EXPECT_EQ(saturday.CurrentFile(), dir / "W7");
}

TEST_F(LogTest, NoHeaderOnlyForFilesThatAlreadyExist) {
  WriteFile(dir / "a.log", "");
  { TMessLog log(dir / "a.log", "", false, false, false, true, clock); log.Flush("x"); }
  { TMessLog log(dir / "b.log", "", false, false, false, true, clock); log.Flush("y"); }
  // An existing file, even an empty one, suppresses the header, so "x" stands alone. b.log did not
  // exist and gets one.
  EXPECT_EQ(Lines(dir / "a.log").size(), 1u);
  const auto b = Lines(dir / "b.log");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_TRUE(IsHeader(b[0]));
  // Not rolling with DeleteOld: each run starts a fresh file.
  { TMessLog log(dir / "a.log", "", true, false, false, true, clock); EXPECT_FALSE(FileSys::Exists(dir / "a.log")); }
}

TEST_F(LogTest, UnopenableFileKeepsLinesPendingInOrder) {
  // A folder where the file should be: it exists but cannot be opened for writing.
  std::filesystem::create_directory(dir / "busy.log");
  TMessLog log(dir / "busy.log", "Start Log", false, false, false, false, clock);
  log.Add("first");
  log.Flush("lost message");
  // "Start Log" and "first" are still waiting. The message handed to the failed flush is not kept,
  // and so it is missing from the file below.
  EXPECT_EQ(log.PendingCount(), 2u);
  std::filesystem::remove(dir / "busy.log");
  log.Add("second");
  log.Flush("");
  const auto lines = Lines(dir / "busy.log");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(IsHeader(lines[0]));
  EXPECT_EQ(Text(lines[1]), "Start Log");
  EXPECT_EQ(Text(lines[2]), "first");
  EXPECT_EQ(Text(lines[3]), "second");
  EXPECT_EQ(log.PendingCount(), 0u);
}

TEST_F(LogTest, AFullDiskNeverTearsALineAndTheRestGoesOutWholeLater) {
  TMessLog log(dir / "full.log", "Start Log", false, false, false, false, clock);
  // Writes the header and the start line first, so that the file exists and its size can serve as
  // the base for the limits below.
  log.Flush("");
  const std::string first(40, 'a'), second(40, 'b');
  log.Add(first);
  log.Add(second);
  const auto size = [&] { return std::filesystem::file_size(dir / "full.log"); };
  {
    // Room for the first line (stamp, text, CR LF) and part of the second.
    corvanta::test::FileSizeLimit full(size() + 24 + 40 + 2 + 30);
    // The limit leaves 96 bytes. The first line needs 24 + 40 + 2 = 66 of them; the second needs
    // as much but finds 30, so it has to stay out completely.
    log.Flush("message while full");
  }
  auto lines = Lines(dir / "full.log");  // every line whole, with its CR LF
  EXPECT_EQ(Text(lines.back()), first);
  // Unlike the file that cannot be opened, this one was open, and the flushed message joins the
  // queue.
  EXPECT_EQ(log.PendingCount(), 2u) << "the second line and the message wait";
  {
    // No room for even one byte, so "third" has to queue behind the two lines already waiting.
    corvanta::test::FileSizeLimit full(size());
    log.Add("third");
    log.Flush("");
  }
  EXPECT_EQ(Text(Lines(dir / "full.log").back()), first);
  EXPECT_EQ(log.PendingCount(), 3u);

  log.Flush("room again");
  lines = Lines(dir / "full.log");
  // Header, start line, the two long lines, and the three later texts, each once and in the order
  // they were added.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_TRUE(IsHeader(lines[0]));
  EXPECT_EQ(Text(lines[2]), first);
  EXPECT_EQ(Text(lines[3]), second);
  EXPECT_EQ(Text(lines[4]), "message while full");
  EXPECT_EQ(Text(lines[5]), "third");
  EXPECT_EQ(Text(lines[6]), "room again");
  EXPECT_EQ(log.PendingCount(), 0u);
}

TEST_F(LogTest, LogFmtWritesTwoErrorLinesAtOnce) {
  TMessLog log(dir / "f.log", "", false, false, false, false, clock);
  EXPECT_EQ(log.LogFmt("%d bids in %s", 3, "Recv"), -1);
  // A text given for %d cannot be formatted. Instead of throwing, LogFmt logs two lines that name
  // the bad format, and writes them at once like the good one.
  EXPECT_EQ(log.LogFmt("%d bids", "three"), -1);
  const auto lines = Lines(dir / "f.log");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Text(lines[1]), "3 bids in Recv");
  EXPECT_EQ(Text(lines[2]), "TMessLog Format() Exception!");
  EXPECT_EQ(Text(lines[3]), " - Format '%d bids' invalid or incompatible with argument  %d bids");
}

TEST(ForceDeleteFile, ReadOnlyFileAndUndeletableEntry) {
  TempDir dir;
  WriteFile(dir / "ro.txt", "x");
  ::chmod((dir / "ro.txt").c_str(), 0444);
  // The name differs in case from the file on disk, so the lookup has to ignore case.
  ForceDeleteFile(dir / "RO.TXT");
  EXPECT_FALSE(FileSys::Exists(dir / "ro.txt"));
  // unlink refuses a folder, but it can take a new name.
  std::filesystem::create_directory(dir / "stuck");
  WriteFile(dir / "stuck.del", "older");
  // A folder cannot be unlinked, so it is renamed with ".del" added, and the older file of that
  // name has to make way.
  ForceDeleteFile(dir / "stuck");
  EXPECT_FALSE(FileSys::Exists(dir / "stuck"));
  EXPECT_TRUE(FileSys::DirectoryExists(dir / "stuck.del"));
  // A name that does not exist must pass quietly; an exception here would fail the test.
  ForceDeleteFile(dir / "never-there");
}

TEST(Version, TextsWithAndWithoutThreeDigits) {
  EXPECT_EQ(GetFileVersionText("", false), "12.1.2.0");
  EXPECT_EQ(GetFileVersionText("", true), "012.001.002.000");
  EXPECT_EQ(GetFileVersionText("/etc/hostname", false), "");
  EXPECT_EQ(GetVersionLine("/etc/hostname", false), "/etc/hostname   Version - ");
  EXPECT_EQ(GetVersionLine("", false), ExecutablePath() + "   Version - 12.1.2.0");
}
