// The bid list: a bid is complete when three files of the receive folder give its name.
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/CycleWindow.h"

namespace corvanta::test {
namespace {

using Names = std::vector<std::string>;

TEST(FindBids, CompleteBidsOnceEachInNameOrder) {
  struct Case {
    const char* name;
    Names files;
    Names bids;
  };
  // The bid name is the file name without its eight-character ending: "a1Head.dbf" gives "a1", and
  // "Head.dbf" gives the empty name, which counts like any other. Names are grouped without regard
  // to letter case, and what matters is the number of files, not which ones they are. In the name
  // order case c3 has a single file and is left out.
  const Case cases[] = {
      {"two files wait", {"a1Head.dbf", "a1Tail.dbf"}, {}},
      {"three files", {"a1Head.dbf", "a1Head.fpt", "a1Tail.dbf"}, {"a1"}},
      {"four files, one bid", {"a1Head.dbf", "a1Head.fpt", "a1Tail.dbf", "a1Head.cdx"}, {"a1"}},
      {"any three files of one name", {"a1Head.dbf", "a1Head.fpt", "a1Head.cdx"}, {"a1"}},
      {"the empty bid name", {"Head.dbf", "Head.fpt", "Tail.dbf"}, {""}},
      {"letter case", {"ABCHead.DBF", "abcHead.fpt", "AbcTail.dbf"}, {"abc"}},
      {"text files never count", {"a1Head.dbf", "a1Head.fpt", "a1Tail.txt", "a1Tail.TxT", "a1Head.TXT"}, {}},
      {"text files beside a bid", {"a1Head.dbf", "a1Head.fpt", "a1Tail.dbf", "a1Tail.TXT"}, {"a1"}},
      {"name order", {"b2Head.dbf", "b2Head.fpt", "b2Tail.dbf", "a1Head.dbf", "a1Head.fpt", "a1Tail.dbf", "c3Tail.dbf"},
       {"a1", "b2"}},
      // A name shorter than the suffix is its own bid name: "a1" counts with a1's tables.
      {"short names", {"a1", "a1Tail.dbf", "a1Head.dbf"}, {"a1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a window of its own, so neither files nor log lines carry over from the case
    // before.
    CycleWindow w;
    for (const std::string& f : c.files) WriteFile(w.Recv(f), "x");
    Names bids;
    w->FindBids(bids);
    EXPECT_EQ(bids, c.bids);
    // The line counts bids, not files: the four files of a1 give "Found: 1 bids on - ". Without a
    // complete bid nothing is logged.
    const Names log = c.bids.empty() ? Names{}
                                     : Names{"Found: " + std::to_string(c.bids.size()) + " bids on - " + w.Recv()};
    EXPECT_EQ(w.LogLines(), log);
  }
}

TEST(FindBids, FoldersInTheReceiveFolderAreSkipped) {
  CycleWindow w;
  WriteFile(w.Recv("a1Head.dbf"), "x");
  WriteFile(w.Recv("a1Tail.dbf"), "x");
  // Two real files leave a1 one short. This folder would be the third if folder names counted, and
  // the file inside ReSQL would be if subfolders were searched, so the empty list rules out both.
  std::filesystem::create_directories(w.Recv("a1Head.fpt"));
  std::filesystem::create_directories(w.Recv("ReSQL"));
  WriteFile(w.Recv("ReSQL/a1Head.fpt"), "x");
  Names bids;
  w->FindBids(bids);
  EXPECT_TRUE(bids.empty());
}

}  // namespace
}  // namespace corvanta::test
