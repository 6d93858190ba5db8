// Bid files in the receive folder that are symbolic links to files elsewhere, and so in the
// rated folder after the move: no stage opens a file through one, so the files they name are
// neither written nor copied into the program's folders, and the bid fails as a bid with
// missing files does.
#include <gtest/gtest.h>

#include <filesystem>

#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "support/Util.h"
#include "testsupport/StageBid.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {
namespace {

using namespace bidtables;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string kBid = "l1";

void WriteBid(TestCore& c) {
  HeadSpec head;
  head.selected = {"d1pkg"};
  head.strategy = "Hold the line.";
  WriteTables(c->RecvFolder, {HeadTable(kBid, {{"d1pkg", "Expedited Pkg", 'D', 1, false, 67}}, head),
                              TailTable(kBid, {{'D', 1, false, 67, 1, 1.0, "Expedited Pkg"},
                                               {'D', 1, false, 67, 2, 3.0, "Expedited Pkg"}})});
}

TEST(LinkedBid, NoStageOpensABidFileThroughALink) {
  struct Case {
    const char* suffix;   // the bid file that is a link to a file elsewhere
    Lines memo;
    bool strategyCopied;  // the sales strategy, from a memo file of the bid's own
  };
  const Case cases[] = {
      {kTailDbf,
       {"Expanding... - l1", "Not Expanded... - l1", "Rating... - l1", "NOT Rated! - l1", "Move to 'Rated'... - l1  Ok",
        "Grouping... - l1", "Shipment data NOT Grouped! - l1"},
       true},
      {kHeadFpt,
       {"Not Expanded... - l1", "NOT Rated! - l1", "Move to 'Rated'... - l1", "ERROR! Moving file(s) - l1",
        "Grouping... - l1", "Shipment data NOT Grouped! - l1"},
       false},
      // The expansion's own index, there before it makes one: the link goes like any leftover
      // index, its target stays, and the bid takes its whole road.
      {kTailCdx,
       {"Expanding... - l1  Ok", "Rating... - l1 1  Ok", "Move to 'Rated'... - l1  Ok", "Grouping... - l1  Ok"},
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.suffix);
    TestCore c;
    ASSERT_TRUE(c.StartEngine());
    WriteBid(c);
    // The file elsewhere: the bid's own, moved out; for the index one made for its Tail.
    TempDir elsewhere;
    const std::string outside = elsewhere / (kBid + k.suffix);
    const std::string inside = BidFile(c->RecvFolder, kBid, k.suffix);
    if (std::string(k.suffix) == kTailCdx) {
      TempDir made;
      const std::string copy = made / (kBid + kTailDbf);
      fs::copy_file(BidFile(c->RecvFolder, kBid, kTailDbf), copy);
      const Tag4Info tags[] = {{tail::kShipServTag, tail::kShipServKey, nullptr, 0, 0},
                               {nullptr, nullptr, nullptr, 0, 0}};
      ASSERT_EQ(CreateIndex(c->DbfSession, made / kBid + "Tail", tags), kDbOk);
      fs::rename(made / (kBid + kTailCdx), outside);
    } else {
      fs::rename(inside, outside);
    }
    fs::create_symlink(outside, inside);
    const std::string before = ReadFile(outside);

    c->AppendBidStatus(kBid);
    c->ExpandShipments(kBid);
    c->RateShipments(kBid);
    c->MoveToRated(kBid);
    c->GroupShipments(kBid);  // reads the tables from the rated folder

    EXPECT_EQ(c.memo->Lines(), k.memo);
    const bool same = ReadFile(outside) == before;
    EXPECT_TRUE(same) << "the file elsewhere is not written";
    EXPECT_EQ(FileSys::Exists(BidFile(c->RatedFolder, kBid, kHeadTxt)), k.strategyCopied)
        << "a memo file elsewhere is not copied into the rated folder";
  }
}

}  // namespace
}  // namespace corvanta::test
