// The status writer: the composed text as a new memo line or added to the last one, and the
// same text alone in the day log.
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "rater/Cp1252.h"
#include "testsupport/TestWindow.h"

namespace corvanta::test {
namespace {

// The arguments of one WriteStatus call, in its parameter order.
struct Call {
  const char* bid;
  const char* text;
  bool append;
};

TEST(WriteStatus, NewLinesAppendsAndTheLog) {
  struct Case {
    const char* name;
    std::vector<Call> calls;
    const char* memo;  // the memo's text afterwards
    std::vector<std::string> log;
  };
  // Text and bid join as "text - bid", and an append puts two blanks before that on the last line:
  // "Rating... - b1" and "Ok" give "Rating... - b1  Ok". An empty memo gets no blanks, but an
  // empty line does. After a dBase report, the Ok takes a line of its own.
  const Case cases[] = {
      {"a stage's start and Ok", {{"b1", "Rating...", false}, {"", "Ok", true}}, "Rating... - b1  Ok\n",
       {"Rating... - b1", "Ok"}},
      {"the bid alone", {{"b1", "", false}}, "b1\n", {"b1"}},
      {"a text alone", {{"", "Found 2 Files:", false}}, "Found 2 Files:\n", {"Found 2 Files:"}},
      {"an empty line logs nothing", {{"", "x", false}, {"", "", false}}, "x\n\n", {"x"}},
      {"append with a bid", {{"", "start", false}, {"b1", "Ok", true}}, "start  Ok - b1\n", {"start", "Ok - b1"}},
      {"append to an empty memo", {{"", "Ok", true}}, "Ok\n", {"Ok"}},
      {"append to an empty line", {{"", "x", false}, {"", "", false}, {"", "Ok", true}}, "x\n  Ok\n", {"x", "Ok"}},
      {"an empty first line is a line", {{"", "", false}, {"", "Ok", true}}, "  Ok\n", {"Ok"}},
      {"a stage's Ok after a dBase report",
       {{"b1", "Grouping...", false}, {"", "ERROR dBase: cannot write x", false}, {"", "Ok", true}},
       "Grouping... - b1\nERROR dBase: cannot write x\nOk\n", {"Grouping... - b1", "ERROR dBase: cannot write x", "Ok"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each case, so no case appends to the last line of another.
    TestWindow t;
    t.Start();
    // Starting may already have logged, so just what follows this text is compared.
    const std::string before = t.DayLog();
    for (const Call& call : c.calls) t->WriteStatus(call.bid, call.text, call.append);
    EXPECT_EQ(ToCp1252(t->mmoStatus->toPlainText()), c.memo);
    std::string log;
    // Log lines end in CR LF, the memo's in LF, and an append is still a separate log line.
    for (const std::string& line : c.log) log += "14:02:09.045 21/03/12 - " + line + "\r\n";
    EXPECT_EQ(t.DayLog(), before + log);
  }
}

TEST(WriteStatus, BytesReachTheMemoAsWindows1252AndTheLogUnchanged) {
  TestWindow t;
  t.Start();
  const std::string before = t.DayLog();
  // Byte 0x85 is the ellipsis in Windows-1252 but a control character in Latin-1, so it tells the
  // two conversions apart.
  t->WriteStatus("caf\xE9", "Rating\x85", false);
  EXPECT_EQ(t->mmoStatus->toPlainText(), QString::fromUtf8("Rating\u2026 - caf\u00E9\n"));
  EXPECT_EQ(t.DayLog(), before + "14:02:09.045 21/03/12 - Rating\x85 - caf\xE9\r\n");
}

}  // namespace
}  // namespace corvanta::test
