// The expansion on real tables in a program folder: which copies the walk makes, their
// fields, the removal of earlier copies, and the lines of a bid that is not expanded.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "rater/BidStatusTable.h"
#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "support/OpenedTable.h"
#include "support/Util.h"
#include "testsupport/StageBid.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {
namespace {

using namespace bidtables;
using Lines = std::vector<std::string>;

const std::string kBid = "b1";

// A core with a test bid b1 in its receive folder and the test's own Services table.
struct ExpansionBid {
  void Write(const std::vector<Svc>& services, const HeadSpec& head, const std::vector<Ship>& ships,
             const TailSpec& tail = {}) {
    // The same services go into the catalogue in Data and into the Head, so the two cannot
    // disagree unless a test changes one of them afterwards.
    WriteTables(c.Data(), {ServicesTable(services)});
    WriteTables(c->RecvFolder, {HeadTable(kBid, services, head), TailTable(kBid, ships, tail)});
  }
  std::string Tail() { return BidFile(c->RecvFolder, kBid, kTailDbf); }
  Lines Rows() { return ShipmentLines(c->DbfSession, Tail()); }
  // The rows the stage added, after the received ones.
  Lines Generated(std::size_t received) {
    // This relies on copies being appended behind the received rows. A Tail with no more rows than
    // were received gives an empty list, not an iterator past the end.
    Lines rows = Rows();
    return rows.size() > received ? Lines(rows.begin() + static_cast<long>(received), rows.end()) : Lines{};
  }

  TestCore c;
};

// A generated line reads as market and level, P for package or L for letter, service code,
// description, pieces, weight and the mark of a generated row: "D2 P 22 'D L2 Pkg' 1 1.50 auto" is
// a level 2 package copied from a row of one piece and weight 1.5.
struct WalkCase {
  const char* name;
  std::vector<Svc> services;
  HeadSpec head;
  std::vector<Ship> ships;
  Lines generated;
};

std::vector<Svc> With(std::vector<Svc> services, const std::vector<Svc>& more) {
  // The list is a copy, so the caller's services do not change; with nothing to add it comes back
  // as it was.
  services.insert(services.end(), more.begin(), more.end());
  return services;
}

TEST(Expansion, TheWalkFillsFreeLevelsUpToASelectedOrPresentOne) {
  // In these services a package's code is ten times its level plus 2 and a letter's is ten times
  // its level plus 1, so code 42 belongs to the level 4 package. Levels run from 0 to 5.
  const std::vector<Svc> dPackages = LevelServices('D', false, true);
  const Ship at1{'D', 1, false, 12, 1, 1.5, "D L1 Pkg"};
  const Ship at3{'D', 3, false, 32, 1, 3.5, "D L3 Pkg"};
  // With levels 1 and 3 selected, the level 1 row fills 0 and 2 and the level 3 row fills 4 and 5.
  // The weights tell the sources apart: level 2 shows 1.50 and never 3.50, so it is filled once,
  // from level 1.
  HeadSpec selects1and3;
  selects1and3.selected = {"D1pkg", "D3pkg"};
  HeadSpec notMultiOnly = selects1and3;
  notMultiOnly.multiOnly = false;

  // Ground codes 20 and 68: a one-piece row of a bid that is not multi-piece only gets no copies.
  const std::vector<Svc> ground = {{"G0", "Low Pkg", 'D', 0, false, 5},
                                   {"G1", "Ground Pkg", 'D', 1, false, 20},
                                   {"G2", "High Pkg", 'D', 2, false, 7}};
  HeadSpec selectsGround;
  selectsGround.selected = {"G1"};
  selectsGround.multiOnly = false;
  // The same services and one-piece row with only the flag changed: now the row is copied to
  // levels 0 and 2, which shows that the flag decides and not the ground code alone.
  HeadSpec selectsGroundMultiOnly = selectsGround;
  selectsGroundMultiOnly.multiOnly = true;

  // svc_desc: the level's name part, followed by the source's base when the part ends in a blank.
  const std::vector<Svc> named = {{"T0", "Tier0 Pkg", 'D', 0, false, 5},
                                  {"T1", "Tier1 Pkg", 'D', 1, false, 6},
                                  {"T2", "Tier2Pkg", 'D', 2, false, 7},
                                  {"T3", "Pkg Tier3", 'D', 3, false, 8}};
  // "Tier1 Pkg Plus" has the base "Pkg Plus", so level 0 becomes "Tier0 " + "Pkg Plus". "Tier2Pkg"
  // has the name part "Tier2" with no closing blank and takes no base, and "Pkg Tier3" has an
  // empty name part and gives an empty description. A source named "Custom", without any service
  // word, still gives "Tier0 Pkg".
  HeadSpec selectsT1;
  selectsT1.selected = {"T1"};

  // Services that play no part, and one the expansion may generate without a selection field.
  const std::vector<Svc> special = {{"P0", "Base Pkg", 'D', 0, false, 5},
                                    {"P1", "Chosen Pkg", 'D', 1, false, 6},
                                    {"P2", "Express Single Pkg", 'D', 2, false, 7},
                                    {"", "Unlisted Pkg", 'D', 3, false, 8},
                                    {"AUTO_GEN", "Auto Pkg", 'D', 4, false, 9},
                                    {"P5", "Economy Pkg", 'D', 5, false, 10}};
  // Levels 2, 3 and 5 are passed over and do not end the walk, so the level 1 row still reaches
  // the AUTO_GEN service at level 4.
  HeadSpec selectsP1;
  selectsP1.selected = {"P1"};

  // A market with packages only gets letter copies at all six levels, each with one piece and
  // weight 1.00 whatever the source holds (here 3 pieces and 6.00). Once a letter is present at
  // level 2, the letter copies stop below it, at levels 0 and 1.
  HeadSpec selectsI2;
  selectsI2.selected = {"I2pkg"};

  // In the last case the copies keep the market letter X but take the services of D, and the
  // selected level 3 ends the walk after level 2.
  const WalkCase cases[] = {
      {"selected levels 1 and 3", dPackages, selects1and3, {at1, at3},
       {"D0 P 2 'D L0 Pkg' 1 1.50 auto", "D2 P 22 'D L2 Pkg' 1 1.50 auto", "D4 P 42 'D L4 Pkg' 1 3.50 auto",
        "D5 P 52 'D L5 Pkg' 1 3.50 auto"}},
      {"a present level 4 stops the walk of level 3", dPackages, selects1and3,
       {at1, at3, {'D', 4, false, 42, 1, 4.5, "D L4 Pkg"}},
       {"D0 P 2 'D L0 Pkg' 1 1.50 auto", "D2 P 22 'D L2 Pkg' 1 1.50 auto"}},
      {"level 0 present: rows at level 1 get no copies", dPackages, selects1and3,
       {at1, at3, {'D', 0, false, 2, 1, 0.5, "D L0 Pkg"}},
       {"D4 P 42 'D L4 Pkg' 1 3.50 auto", "D5 P 52 'D L5 Pkg' 1 3.50 auto"}},
      {"a package-only market switches to letters", With(LevelServices('I', true, true), {}), selectsI2,
       {{'I', 2, false, 22, 3, 6.0, "I L2 Pkg", "75001", "Paris", "FR"}},
       {"I0 P 2 'I L0 Pkg' 3 6.00 auto", "I1 P 12 'I L1 Pkg' 3 6.00 auto", "I3 P 32 'I L3 Pkg' 3 6.00 auto",
        "I4 P 42 'I L4 Pkg' 3 6.00 auto", "I5 P 52 'I L5 Pkg' 3 6.00 auto", "I0 L 1 'I L0 Letter' 1 1.00 auto",
        "I1 L 11 'I L1 Letter' 1 1.00 auto", "I2 L 21 'I L2 Letter' 1 1.00 auto",
        "I3 L 31 'I L3 Letter' 1 1.00 auto", "I4 L 41 'I L4 Letter' 1 1.00 auto",
        "I5 L 51 'I L5 Letter' 1 1.00 auto"}},
      {"a present letter level ends the letter copies", LevelServices('I', true, true), selectsI2,
       {{'I', 2, false, 22, 1, 2.0, "I L2 Pkg", "75001", "Paris", "FR"},
        {'I', 2, true, 21, 1, 0.5, "I L2 Letter", "75001", "Paris", "FR"}},
       {"I0 P 2 'I L0 Pkg' 1 2.00 auto", "I1 P 12 'I L1 Pkg' 1 2.00 auto", "I3 P 32 'I L3 Pkg' 1 2.00 auto",
        "I4 P 42 'I L4 Pkg' 1 2.00 auto", "I5 P 52 'I L5 Pkg' 1 2.00 auto", "I0 L 1 'I L0 Letter' 1 1.00 auto",
        "I1 L 11 'I L1 Letter' 1 1.00 auto"}},
      {"one-piece ground row of a bid not multi-piece only", ground, selectsGround,
       {{'D', 1, false, 20, 1, 2.0, "Ground Pkg"}, {'D', 1, false, 20, 2, 4.0, "Ground Pkg"}},
       {"D0 P 5 'Low Pkg' 2 4.00 auto", "D2 P 7 'High Pkg' 2 4.00 auto"}},
      {"one-piece ground row of a multi-piece-only bid", ground, selectsGroundMultiOnly,
       {{'D', 1, false, 20, 1, 2.0, "Ground Pkg"}},
       {"D0 P 5 'Low Pkg' 1 2.00 auto", "D2 P 7 'High Pkg' 1 2.00 auto"}},
      {"svc_desc from the name part and the source's base", named, selectsT1,
       {{'D', 1, false, 6, 1, 1.0, "Tier1 Pkg Plus"}, {'D', 1, false, 6, 1, 2.0, "Custom"}},
       {"D0 P 5 'Tier0 Pkg Plus' 1 1.00 auto", "D2 P 7 'Tier2' 1 1.00 auto", "D3 P 8 '' 1 1.00 auto",
        "D0 P 5 'Tier0 Pkg' 1 2.00 auto", "D2 P 7 'Tier2' 1 2.00 auto", "D3 P 8 '' 1 2.00 auto"}},
      {"single, economy and unlisted services play no part; auto_gen gives a code", special, selectsP1,
       {{'D', 1, false, 6, 1, 1.0, "Chosen Pkg"}},
       {"D0 P 5 'Base Pkg' 1 1.00 auto", "D4 P 9 'Auto Pkg' 1 1.00 auto"}},
      {"a market letter other than D, S or I counts as D", dPackages, selects1and3,
       {{'X', 1, false, 12, 1, 1.5, "D L1 Pkg"}},
       {"X0 P 2 'D L0 Pkg' 1 1.50 auto", "X2 P 22 'D L2 Pkg' 1 1.50 auto"}},
  };
  for (const WalkCase& w : cases) {
    SCOPED_TRACE(w.name);
    // A new bid for every case, so no copy or file of an earlier one can be taken for a result.
    ExpansionBid b;
    b.Write(w.services, w.head, w.ships);
    b.c->ExpandShipments(kBid);
    EXPECT_EQ(b.c.memo->Last(), "Expanding... - b1  Ok");
    // The number of received rows is where the generated ones begin; their order is compared too,
    // so it is part of what the walk must keep.
    EXPECT_EQ(b.Generated(w.ships.size()), w.generated);
    EXPECT_FALSE(FileSys::Exists(BidFile(b.c->RecvFolder, kBid, kTailCdx)));
  }
}

TEST(Expansion, GeneratedRowsCopyEveryOtherFieldAndASecondRunGivesTheSameTail) {
  ExpansionBid b;
  TestCore& c = b.c;
  std::vector<Svc> services = LevelServices('D', false, true);
  HeadSpec head;
  head.selected = {"D1pkg"};
  // Postal code, city and origin are given here so that a copy which left one of them out would
  // differ from its source.
  Ship ship{'D', 1, false, 12, 2, 7.25, "D L1 Pkg", "H2Y 1C6", "Montreal", "CA", "K1P 1J1"};
  b.Write(services, head, {ship});
  c->ExpandShipments(kBid);
  // The bytes are read before the table is opened below, and the inner block closes the table
  // again before the second run needs it.
  const std::string first = ReadFile(b.Tail());
  {
    TOpenedTable t(mOpen(c->DbfSession, b.Tail(), ""));
    ASSERT_TRUE(t);
    // The received row and one copy for each of the levels 0, 2, 3, 4 and 5.
    ASSERT_EQ(d4recCount(t.get()), 6);
    for (int rc = d4top(t.get()); rc == kDbOk; rc = d4skip(t.get(), 1)) {
      std::string postal, city, from, market;
      fetch(t.get(), tail::postal, postal);
      fetch(t.get(), tail::city, city);
      fetch(t.get(), tail::from_post, from);
      fetch(t.get(), tail::market, market);
      // The four values are joined without separators, so one comparison covers them all for the
      // received row and for each copy.
      EXPECT_EQ(market + postal + city + from, "DH2Y 1C6MontrealK1P 1J1");
      // This value is not among the Ship's above; TailTable fills it in, and the copies must carry
      // it too.
      EXPECT_DOUBLE_EQ(dfetch(t.get(), tail::tot_crate), 9.99);
    }
  }
  c->ExpandShipments(kBid);
  EXPECT_EQ(ReadFile(b.Tail()), first) << "the second run removes the first run's rows and makes them again";
  EXPECT_EQ(c.memo->Lines(), (Lines{"Expanding... - b1  Ok", "Expanding... - b1  Ok"}));
}

TEST(Expansion, StampsExpandAfterSuccess) {
  ExpansionBid b;
  TestCore& c = b.c;
  std::vector<Svc> services = LevelServices('D', false, true);
  HeadSpec head;
  head.selected = {"D1pkg"};
  b.Write(services, head, {{'D', 1, false, 12, 1, 1.0, "D L1 Pkg"}});
  // Without a row for the bid there would be nothing to hold the stamp checked below.
  c->AppendBidStatus(kBid);
  c->ExpandShipments(kBid);
  EXPECT_EQ(c.BidStatusRows({bidstatus::kExpand}), (std::vector<Lines>{{"2012-03-21 14:02:09"}}));
  EXPECT_TRUE(c.dialogs->Calls().empty());
  // The day log has the start and the Ok as two lines, while the memo joins them into one.
  EXPECT_NE(c.DayLog().find(" - Expanding... - b1\r\n"), std::string::npos);
  EXPECT_NE(c.DayLog().find(" - Ok\r\n"), std::string::npos);
}

TEST(Expansion, BidsThatAreNotExpanded) {
  const std::vector<Svc> services = LevelServices('D', false, true);
  HeadSpec selected;
  selected.selected = {"D1pkg"};
  // The second row is marked as generated, like a copy of an earlier run. A stage that removed old
  // copies before finding out that it cannot expand would change the Tail and fail the comparison
  // below.
  const std::vector<Ship> ships = {{'D', 1, false, 12, 1, 1.0, "D L1 Pkg"},
                                   {'D', 0, false, 2, 1, 1.0, "D L0 Pkg", "M5V 3L9", "Toronto", "CA", "", true}};
  // The lambdas below hold this pointer by reference. The case list is built while it is still
  // null, and prepare may run only after the loop has put a new bid in it.
  std::unique_ptr<ExpansionBid> b;
  auto Write = [&](const std::vector<Svc>& s, const HeadSpec& h, const std::vector<Ship>& r, const TailSpec& t = {}) {
    b->Write(s, h, r, t);
  };
  auto Tail = [&] { return b->Tail(); };
  struct Case {
    const char* name;
    std::function<void()> prepare;
    Lines memo;
  };
  // The memo shows how far the stage came: trouble with the Head ends it before "Expanding..." is
  // written, trouble with the Tail or the Services table after it.
  const Case cases[] = {
      {"no portf_bid", [&] { HeadSpec h = selected; h.hasPortfBid = false; Write(services, h, ships); },
       {"Not Expanded... - b1"}},
      {"portf_bid false", [&] { HeadSpec h = selected; h.portfBid = false; Write(services, h, ships); },
       {"Not Expanded... - b1"}},
      {"no Head", [&] { Write(services, selected, ships); FileSys::DeleteFile(BidFile(b->c->RecvFolder, kBid, kHeadDbf)); },
       {"Not Expanded... - b1"}},
      {"no Tail", [&] { Write(services, selected, ships); FileSys::DeleteFile(Tail()); },
       {"Expanding... - b1", "Not Expanded... - b1"}},
      {"Tail without auto_gen", [&] { Write(services, selected, ships, {false, true}); },
       {"Expanding... - b1", "Not Expanded... - b1"}},
      {"no Services", [&] { Write(services, selected, ships); FileSys::DeleteFile(b->c.Data("Services.dbf")); },
       {"Expanding... - b1", "Not Expanded... - b1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    b = std::make_unique<ExpansionBid>();
    TestCore& c = b->c;
    k.prepare();
    // A deleted Tail counts as empty text before and after, so that case also shows that the stage
    // does not create one.
    const std::string before = FileSys::FileExists(Tail()) ? ReadFile(Tail()) : "";
    c->AppendBidStatus(kBid);
    c->ExpandShipments(kBid);
    EXPECT_EQ(c.memo->Lines(), k.memo);
    // The comparison from byte 32 on skips the fixed first part of the dBase header, where the
    // date of the last change is kept, and still covers the field list and all rows.
    const std::string after = FileSys::FileExists(Tail()) ? ReadFile(Tail()) : "";
    // Without auto_gen the index is still made and removed, which dates the header anew.
    if (std::string(k.name) == "Tail without auto_gen") EXPECT_EQ(after.substr(32), before.substr(32));
    else EXPECT_TRUE(after == before) << "the Tail is not touched";
    EXPECT_EQ(c.BidStatusRows({bidstatus::kExpand}), (std::vector<Lines>{{""}}));
    EXPECT_FALSE(FileSys::Exists(BidFile(c->RecvFolder, kBid, kTailCdx)));
  }
}

TEST(Expansion, AMissingServicesTableIsLoggedWithItsPath) {
  ExpansionBid b;
  TestCore& c = b.c;
  HeadSpec head;
  head.selected = {"D1pkg"};
  b.Write(LevelServices('D', false, true), head, {{'D', 1, false, 12, 1, 1.0, "D L1 Pkg"}});
  FileSys::DeleteFile(c.Data("Services.dbf"));
  c->ExpandShipments(kBid);
  // The log names the table by its path without the .dbf extension.
  EXPECT_NE(c.DayLog().find("ERROR Opening: " + c->DataFolder + "Services\r\n"), std::string::npos) << c.DayLog();
}

TEST(ServiceNames, SplitAtTheFirstServiceWordOfTheOrderLetterPkgPak) {
  struct Case {
    const char* name;
    const char* before;
    const char* from;
  };
  // Letter case is ignored in the search but kept in both parts. A name without any of the words
  // is all name part and has an empty base, as "Ground" shows.
  const Case cases[] = {
      {"Tier2 Pkg", "Tier2 ", "Pkg"},
      {"Express LETTER", "Express ", "LETTER"},
      {"Pak and Letter", "Pak and ", "Letter"},  // "letter" decides before "pak", wherever it stands
      {"Intl Pak", "Intl ", "Pak"},
      {"pkgpak", "", "pkgpak"},
      {"Ground", "Ground", ""},
      {"", "", ""},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(TRaterCore::SplitServiceName(k.name, true), k.before) << k.name;
    EXPECT_EQ(TRaterCore::SplitServiceName(k.name, false), k.from) << k.name;
  }
  // The part from "letter" on would be 306 characters long here; the result is cut to 255.
  EXPECT_EQ(TRaterCore::SplitServiceName("x letter" + std::string(300, 'y'), false).size(), 255u);
}

}  // namespace
}  // namespace corvanta::test
