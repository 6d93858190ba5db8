// The rating stage on real tables: charges of the stand-in engine as its README documents
// them, the calls the stage sends (through the recording engine), progress and failure lines.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <sstream>

#include "rater/BidStatusTable.h"
#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "support/OpenedTable.h"
#include "support/Util.h"
#include "testsupport/StageBid.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {
namespace {

using namespace bidtables;
using Lines = std::vector<std::string>;

const std::string kBid = "r1";

// A core with a bid r1 in its receive folder; the services are the sample catalogue's.
struct RatingBid {
  void Write(const HeadSpec& head, const std::vector<Ship>& ships, const TailSpec& tail = {}) {
    WriteTables(c->RecvFolder, {HeadTable(kBid, {}, head), TailTable(kBid, ships, tail)});
  }
  std::string Tail() { return BidFile(c->RecvFolder, kBid, kTailDbf); }
  // charge, addcharge, xAreachg, tot_charge and zone of every row, as fetch gives them.
  Lines Results() {
    Lines rows;
    TOpenedTable t(mOpen(c->DbfSession, Tail(), ""));
    EXPECT_TRUE(t);
    for (int rc = t ? d4top(t.get()) : kDbEof; rc == kDbOk; rc = d4skip(t.get(), 1)) {
      std::string line;
      for (const char* f : {tail::charge, tail::addcharge, tail::xAreachg, tail::tot_charge, tail::zone}) {
        std::string v;
        fetch(t.get(), f, v);
        line += (line.empty() ? "" : " ") + v;
      }
      rows.push_back(line);
    }
    return rows;
  }
  TestCore c;
};

// The recording engine loaded into the core in place of the stand-in with its session open
// as start-up leaves it (handle 7); its record starts after start-up's calls.
struct RecordingEngine {
  explicit RecordingEngine(TRaterCore& core) {
    EngineLoad load = OpenEngineLibrary(CORVANTA_RECORDING_ENGINE);
    EXPECT_EQ(load.status, EngineLoad::Status::Loaded) << load.detail;
    std::string missing;
    EXPECT_TRUE(BindEngineEntryPoints(load.module.get(), core.EngineEntryPoints, missing)) << missing;
    calls = reinterpret_cast<const char* (*)()>(dlsym(load.module.get(), "RecordingCalls"));
    script = reinterpret_cast<void (*)(const char*, std::int32_t, std::int32_t)>(
        dlsym(load.module.get(), "RecordingScript"));
    reinterpret_cast<void (*)()>(dlsym(load.module.get(), "RecordingReset"))();
    core.EngineDll = std::move(load.module);
    core.OpenEngineSession();
    core.EngineEntryPoints.CheckIndexes();
    startUp = AllCalls().size();
  }
  // The calls since start-up's.
  Lines Calls() const {
    Lines lines = AllCalls();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(startUp, lines.size())));
    return lines;
  }
  Lines AllCalls() const {
    Lines lines;
    std::istringstream in(calls());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  const char* (*calls)() = nullptr;
  void (*script)(const char* postal, std::int32_t zone, std::int32_t refuse) = nullptr;
  std::size_t startUp = 0;
};

// The calls that set up the session and the source, with the bid's own origins.
Lines SessionCalls(const Lines& calls) {
  Lines kept;
  for (const std::string& call : calls)
    for (const char* name : {"CloseZOVRating", "StartZOVRating", "SetZOVRateDir", "CheckIndexes", "NewSource",
                             "SetSingleRateOn"})
      if (call.rfind(name, 0) == 0) kept.push_back(call);
  return kept;
}

// A bid with its own shipment origins: a Quebec origin on the second row.
const std::vector<Ship> kOwnOrigins = {
    {'D', 1, false, 67, 3, 12.0, "Expedited Pkg"},
    {'D', 1, false, 67, 2, 4.0, "Expedited Pkg", "M5H 2N2", "Toronto", "CA", "H2Y 1C6"},
};

HeadSpec Bid(bool multiOnly) {
  HeadSpec head;
  head.multiOnly = multiOnly;
  head.mob = true;
  return head;
}

TEST(Rating, ChargesOfTheStandInEngine) {
  RatingBid b;
  ASSERT_TRUE(b.c.StartEngine());
  HeadSpec head;  // from L5B 3C1 (Ontario) to Ontario: zone 1
  head.multiOnly = false;
  b.Write(head, {
                    // 3 packages of 4.0 at level 1 with single rating: base 13.50 x 3 + 0.60 x 12.0;
                    // again at 3 x 1/3: 40.50 + 0.60.
                    {'D', 1, false, 67, 3, 12.0, "Expedited Pkg"},
                    // An envelope at level 2: 6.00 + 1.25 + 3.00; fuel 12.5 % stays in addcharge.
                    {'D', 2, true, 54, 1, 0.5, "Express Letter", "M5H 2N2", ""},
                    // No pieces: one package of the whole weight.
                    {'D', 1, false, 67, 0, 2.0, "Expedited Pkg"},
                    // A rural destination carries the extended-area surcharge; to zone 1 as well.
                    {'D', 1, false, 67, 1, 1.0, "Expedited Pkg", "K0A 1L0", "Carp"},
                    // A letter code of the stand-in: EasyZone gives 301.
                    {'D', 3, true, 1, 1, 0.5, "Express Noon Letter"},
                    // Unknown and empty country codes: zeros.
                    {'I', 2, false, 90, 1, 2.0, "Intl Express Pak", "111 52", "Stockholm", "SE"},
                    {'I', 2, false, 90, 1, 2.0, "Intl Express Pak", "", "", ""},
                    // A one-letter code is not Canada, though the tag finds "CA" as its prefix.
                    {'D', 1, false, 67, 1, 1.0, "Expedited Pkg", "M5V 3L9", "Toronto", "C"},
                });
  b.c->RateShipments(kBid);
  EXPECT_EQ(b.Results(), (Lines{"47.70 41.10 0.00 47.70 1", "10.25 1.28 0.00 10.25 1", "14.70 14.10 0.00 14.70 1",
                                "14.10 14.10 3.00 14.10 1", "11.75 1.47 0.00 11.75 301", "0.00 0.00 0.00 0.00 0",
                                "0.00 0.00 0.00 0.00 0", "0.00 0.00 0.00 0.00 0"}));
  EXPECT_EQ(b.c.memo->Lines(), (Lines{"Rating... - r1 8  Ok"}));

  // A multi-piece-only bid is not single-rated: the base counts once.
  RatingBid multi;
  ASSERT_TRUE(multi.c.StartEngine());
  multi.Write(HeadSpec{}, {{'D', 1, false, 67, 3, 12.0, "Expedited Pkg"}});
  multi.c->RateShipments(kBid);
  EXPECT_EQ(multi.Results(), (Lines{"20.70 14.10 0.00 20.70 1"}));
}

TEST(Rating, TheCallsItSendsTheEngine) {
  RatingBid b;
  RecordingEngine engine(b.c.core());
  engine.script("NOZONE", -1, 0);
  engine.script("REFUSED", 3, 1);
  HeadSpec head;
  head.multiOnly = false;
  head.mob = true;
  b.Write(head, {
                    {'D', 1, false, 67, 2, 3.0, "Pkg", "K1A", ""},
                    {'D', 2, true, 54, 1, 0.5, "Letter", "M5H 2N2", "Toronto", "CA", "K1P 1J1"},
                    {'S', 1, false, 8, 0, 4.0, "Pkg", "10001", "", "US", "K1P 1J1"},
                    {'D', 1, false, 67, 1, 1.0, "Pkg", "NOZONE", "Town"},
                    {'D', 1, false, 67, 1, 1.0, "Pkg", "REFUSED", "Town", "CA", "H2Y 1C6"},
                    {'I', 2, false, 90, 1, 2.0, "Pak", "111 52", "Stockholm", "SE"},
                    {'I', 2, true, 66, 1, 0.5, "Letter", "75001", "", "FR"},
                });
  b.c->RateShipments(kBid);
  EXPECT_EQ(engine.Calls(),
            (Lines{
                "NewSource L5B 3C1", "SetSingleRateOn",
                // A three-character Canadian code is completed and sent so; its city is looked up.
                "GetCdnProv K1A1A1", "GetCdnCity K1A1A1", "NewShipment K1A1A1|CdnCity|PV|CA|Canada",
                "SetShipPkgDetails 1 P/P", "AddPackage 1.5000", "AddPackage 1.5000", "Calculate",
                "GetShipmentCharges", "GetShipmentZone 1", "EasyZone 67 4 CA", "ClearPackages",
                "SetShipPkgDetails 1 P/P", "AddPackage 0.5000", "AddPackage 0.5000", "Calculate",
                "GetShipmentCharges", "ClearPackages",
                // The row's own origin; a letter is one envelope and is not priced again.
                "NewSource K1P 1J1", "GetCdnProv M5H 2N2", "NewShipment M5H 2N2|Toronto|PV|CA|Canada",
                "SetShipENVDetails 2 P/P", "Calculate", "GetShipmentCharges", "GetShipmentZone 2",
                "EasyZone 54 4 CA",
                // The same origin again: no NewSource. No pieces: one package of the whole weight.
                "GetUSState 10001", "GetUSCity 10001", "NewShipment 10001|USCity|ST|US|United States",
                "SetShipPkgDetails 1 P/P", "AddPackage 4.0000", "Calculate", "GetShipmentCharges",
                "GetShipmentZone 1", "EasyZone 8 4 US", "ClearPackages", "SetShipPkgDetails 1 P/P",
                "AddPackage 1.0000", "Calculate", "GetShipmentCharges", "ClearPackages",
                // Back to the bid's origin; zone -1: zeros and no second pricing.
                "NewSource L5B 3C1", "GetCdnProv NOZONE", "NewShipment NOZONE|Town|PV|CA|Canada",
                "SetShipPkgDetails 1 P/P", "AddPackage 1.0000", "Calculate", "GetShipmentCharges",
                "GetShipmentZone 1", "ClearPackages",
                // Calculate refused: no charges are read, zone 0, no second pricing.
                "NewSource H2Y 1C6", "GetCdnProv REFUSED", "NewShipment REFUSED|Town|PV|CA|Canada",
                "SetShipPkgDetails 1 P/P", "AddPackage 1.0000", "Calculate", "ClearPackages",
                // An unknown country never reaches the engine; the package list is still cleared.
                "NewSource L5B 3C1", "ClearPackages",
                // Any other country: no place lookups.
                "NewShipment 75001|||FR|France", "SetShipENVDetails 2 P/P", "Calculate", "GetShipmentCharges",
                "GetShipmentZone 2", "EasyZone 66 4 FR"}));
  // The recording engine charges 10 + 2 x weight for packages, 7.50 an envelope, 1.25 more
  // and a surcharge of 3; EasyZone adds 100.
  EXPECT_EQ(b.Results(), (Lines{"16.00 12.00 3.00 16.00 104", "7.50 1.25 3.00 7.50 104", "18.00 12.00 3.00 18.00 104",
                                "0.00 0.00 0.00 0.00 0", "0.00 0.00 0.00 0.00 0", "0.00 0.00 0.00 0.00 0",
                                "7.50 1.25 3.00 7.50 104"}));
}

TEST(Rating, OriginsAndSingleRatingFollowTheHeadAndTail) {
  struct Case {
    const char* name;
    bool multiOnly;
    bool hasMob;
    bool mob;
    bool hasFromPost;
    Lines sources;  // the NewSource and SetSingleRateOn calls
  };
  const Case cases[] = {
      {"m_o_b with from_post", true, true, true, true, {"NewSource L5B 3C1", "NewSource K1P 1J1", "NewSource L5B 3C1"}},
      {"m_o_b false", true, true, false, true, {"NewSource L5B 3C1"}},
      {"no m_o_b", true, false, false, true, {"NewSource L5B 3C1"}},
      {"no from_post", true, true, true, false, {"NewSource L5B 3C1"}},
      {"not multi-piece only", false, true, false, true, {"NewSource L5B 3C1", "SetSingleRateOn"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RatingBid b;
    RecordingEngine engine(b.c.core());
    HeadSpec head;
    head.multiOnly = k.multiOnly;
    head.hasMob = k.hasMob;
    head.mob = k.mob;
    TailSpec tail;
    tail.hasFromPost = k.hasFromPost;
    b.Write(head,
            {{'D', 2, true, 54, 1, 0.5, "Letter", "M5H 2N2", "Toronto", "CA", "K1P 1J1"},
             {'D', 2, true, 54, 1, 0.5, "Letter", "M5H 2N2", "Toronto", "CA", "K1P 1J1"},
             {'D', 2, true, 54, 1, 0.5, "Letter", "M5H 2N2", "Toronto", "CA", ""}},
            tail);
    b.c->RateShipments(kBid);
    Lines sources;
    for (const std::string& call : engine.Calls())
      if (call.rfind("NewSource", 0) == 0 || call == "SetSingleRateOn") sources.push_back(call);
    EXPECT_EQ(sources, k.sources);
  }
}

TEST(Rating, EachBidOnTheOneSessionHasItsOwnSingleRating) {
  // The stand-in's charges: the same multi-piece-only bid before and after a single-rated one.
  RatingBid b;
  ASSERT_TRUE(b.c.StartEngine());
  Lines charges[3];
  for (int i = 0; i < 3; ++i) {
    b.Write(Bid(i != 1), kOwnOrigins);
    b.c->RateShipments(kBid);
    charges[i] = b.Results();
  }
  // Ontario to Ontario, zone 1, level 1: base 13.50 once (three times when single-rated)
  // + 0.60 x 12.0; from Quebec, zone 2: base 15.50 + 0.75 x 4.0.
  EXPECT_EQ(charges[0], (Lines{"20.70 14.10 0.00 20.70 1", "18.50 16.25 0.00 18.50 2"}));
  EXPECT_EQ(charges[1], (Lines{"47.70 41.10 0.00 47.70 1", "34.00 31.75 0.00 34.00 2"}));
  EXPECT_EQ(charges[2], charges[0]);
  EXPECT_EQ(b.c.memo->Lines(), (Lines{"Rating... - r1 1  Ok", "Rating... - r1 1  Ok", "Rating... - r1 1  Ok"}));
}

TEST(Rating, ASessionThatRatedSinglePiecesIsRenewedForAMultiPieceOnlyBid) {
  RatingBid b;
  RecordingEngine engine(b.c.core());
  const std::string dataFolder = "SetZOVRateDir " + b.c->DataFolder;
  const Lines origins = {"NewSource L5B 3C1", "NewSource H2Y 1C6"};
  auto with = [&](Lines first, const Lines& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
  };
  struct Case {
    bool multiOnly;
    Lines calls;  // the bid's session and source calls
  };
  const Case cases[] = {
      {true, origins},
      {false, with({"NewSource L5B 3C1", "SetSingleRateOn"}, {"NewSource H2Y 1C6"})},
      {false, with({"NewSource L5B 3C1", "SetSingleRateOn"}, {"NewSource H2Y 1C6"})},
      // Start-up's three calls again, with its data folder, before the bid's first call.
      {true, with({"CloseZOVRating 7", "StartZOVRating", dataFolder, "CheckIndexes"}, origins)},
      {true, origins},
  };
  std::size_t seen = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(&k - cases);
    b.Write(Bid(k.multiOnly), kOwnOrigins);
    b.c->RateShipments(kBid);
    const Lines calls = engine.Calls();
    EXPECT_EQ(SessionCalls(Lines(calls.begin() + static_cast<std::ptrdiff_t>(seen), calls.end())), k.calls);
    seen = calls.size();
  }
  EXPECT_EQ(b.c->EngineSession, 7);
}

TEST(Rating, WithoutAnOpenSessionNoBidReachesTheEngine) {
  RatingBid b;
  RecordingEngine engine(b.c.core());
  b.Write(Bid(false), kOwnOrigins);
  b.c->RateShipments(kBid);
  b.c->CloseEngineSession();
  const std::size_t before = engine.Calls().size();
  for (bool multiOnly : {true, false}) {
    SCOPED_TRACE(multiOnly);
    b.Write(Bid(multiOnly), kOwnOrigins);
    const std::string tail = ReadFile(b.Tail());
    b.c->RateShipments(kBid);
    EXPECT_EQ(b.c.memo->Last(), "NOT Rated! - r1");
    EXPECT_TRUE(ReadFile(b.Tail()) == tail);
  }
  EXPECT_EQ(engine.Calls().size(), before);
  EXPECT_FALSE(b.c->RenewEngineSession());
  EXPECT_NE(b.c.DayLog().find("ERROR No rating engine: "), std::string::npos);
}

TEST(Rating, ProgressEverySeventhRowThenOkAndTheStamp) {
  struct Case {
    int rows;
    const char* last;
  };
  for (const Case& k : {Case{0, "Rating... - r1  Ok"}, Case{20, "Rating... - r1 15  Ok"},
                        Case{22, "Rating... - r1 22  Ok"}}) {
    SCOPED_TRACE(k.rows);
    RatingBid b;
    RecordingEngine engine(b.c.core());
    b.Write(HeadSpec{}, std::vector<Ship>(k.rows, Ship{'D', 2, true, 54, 1, 0.5, "Letter"}));
    b.c->AppendBidStatus(kBid);
    b.c->RateShipments(kBid);
    EXPECT_EQ(b.c.memo->Lines(), (Lines{k.last}));
    EXPECT_EQ(b.c.BidStatusRows({bidstatus::kRate}), (std::vector<Lines>{{"2012-03-21 14:02:09"}}));
    const std::string log = b.c.DayLog();
    EXPECT_NE(log.find(" - Rating... - r1\r\n"), std::string::npos);
    EXPECT_EQ(log.find("Rating... - r1 "), std::string::npos) << "progress goes to the memo only";
  }
}

TEST(Rating, BidsThatAreNotRated) {
  struct Case {
    const char* name;
    const char* remove;  // the file taken away before the stage
    Lines memo;
    Lines calls;
  };
  const Case cases[] = {
      {"no Head", "Head", {"NOT Rated! - r1"}, {}},
      {"no Tail", "Tail", {"Rating... - r1", "NOT Rated! - r1"}, {"NewSource L5B 3C1"}},
      {"no Country", "Country", {"Rating... - r1", "NOT Rated! - r1"}, {"NewSource L5B 3C1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RatingBid b;
    RecordingEngine engine(b.c.core());
    b.Write(HeadSpec{}, {{'D', 2, true, 54, 1, 0.5, "Letter"}});
    const std::string path = std::string(k.remove) == "Country" ? b.c.Data("Country.dbf")
                                                                : BidFile(b.c->RecvFolder, kBid, k.remove) + ".dbf";
    ASSERT_TRUE(FileSys::DeleteFile(path));
    const std::string tail = FileSys::FileExists(b.Tail()) ? ReadFile(b.Tail()) : "";
    b.c->AppendBidStatus(kBid);
    b.c->RateShipments(kBid);
    EXPECT_EQ(b.c.memo->Lines(), k.memo);
    EXPECT_EQ(engine.Calls(), k.calls);
    EXPECT_EQ(b.c.BidStatusRows({bidstatus::kRate}), (std::vector<Lines>{{""}}));
    const bool untouched = (FileSys::FileExists(b.Tail()) ? ReadFile(b.Tail()) : "") == tail;
    EXPECT_TRUE(untouched);
    if (std::string(k.remove) == "Country") {
      EXPECT_NE(b.c.DayLog().find("ERROR Opening: " + b.c->DataFolder + "Country\r\n"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace corvanta::test
