/*
 * Checks that the generated sample bid and the sample data folder fit together as the rating
 * stages need. Each test starts from freshly made folders and opens tables through one session.
 * The tests cover field types, links from shipments to the service, country and postal tables, the
 * index for the expansion, and the intake file pairs. Fetches read a table's current record, so
 * they depend on the last seek or skip before them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/FileSys.h"
#include "support/AsciiCase.h"
#include "support/Format.h"
#include "testsupport/DbfSession.h"
#include "testsupport/TempDir.h"
#include "tools/SampleData.h"
#include "tools/SampleTables.h"

namespace corvanta::sample {
namespace {

using test::DbfSession;
using test::OpenedTable;
using test::ReadFile;
using test::Text;

class SampleBid : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can count on
    // both folders.
    ASSERT_TRUE(MakeDataFolder(data, error)) << error;
    ASSERT_TRUE(MakeSampleBid(bids, error)) << error;
  }
  std::string Data(const std::string& table) const { return FileSys::Join(data, table); }
  // Takes the suffix with or without an extension: table opens pass "Head", while file copies and
  // reads need "Head.dbf".
  std::string Bid(const std::string& suffix) const { return FileSys::Join(bids, kSampleBid + suffix); }

  DbfSession session;
  // Members initialise in declaration order: dir refers into session, and data and bids are built
  // from dir, so this order must stay.
  const test::TempDir& dir = session.dir();
  std::string data = dir / "Data";
  std::string bids = dir / "Bid";
};

// The stem of every catalogue service that names Head fields.
std::vector<std::string> CatalogueStems(Code4 session, const std::string& services) {
  std::vector<std::string> stems;
  OpenedTable t(session, services);
  for (int rc = d4top(t.get()); rc == kDbOk; rc = d4skip(t.get(), 1)) stems.push_back(Text(t.get(), "dbf_field"));
  return stems;
}

void ExpectField(Data4 table, const std::string& name, char type) {
  Field4* field = d4field(table, name.c_str());
  // Protects f4type from a null field. The assertion leaves only this helper, so the calling test
  // goes on to its next field.
  ASSERT_NE(field, nullptr) << name;
  EXPECT_EQ(f4type(field), type) << name;
}

TEST_F(SampleBid, HeadIsAPortfolioBidWithEveryFieldTheStagesRead) {
  OpenedTable head(session.handle(), Bid("Head"));
  ASSERT_TRUE(head);
  Data4 h = head.get();
  ASSERT_EQ(d4top(h), kDbOk);
  for (const char* name : {"portf_bid", "mult_only", "m_o_b"}) ExpectField(h, name, 'L');
  for (const char* name : {"postal", "local_bid", "ssa_email", "ssa_name", "comp_name"}) ExpectField(h, name, 'C');
  ExpectField(h, "sale_strat", 'M');
  ExpectField(h, "avg_cube", 'N');
  std::vector<std::string> stems = CatalogueStems(session.handle(), Data("Services"));
  // An empty catalogue would let the loop below pass without checking anything.
  ASSERT_FALSE(stems.empty());
  for (const std::string& f : stems) {
    ExpectField(h, f + "p", 'L');
    ExpectField(h, f + "1", 'N');
    ExpectField(h, f + "2", 'N');
  }
  // Fifteen profiles with six numeric fields each, 90 names from length_1 to Tot_Cube15.
  for (int n = 1; n <= 15; ++n) {
    for (const char* word : {"length", "width", "height", "no_pkgs", "cube"})
      ExpectField(h, Format("%s_%d", word, n), 'N');
    ExpectField(h, Format("Tot_Cube%d", n), 'N');
  }

  EXPECT_EQ(d4recCount(h), 1);
  EXPECT_TRUE(tfetch(h, "portf_bid"));
  EXPECT_EQ(Text(h, "local_bid"), "PB1001");
  std::string strategy = Text(h, "sale_strat");
  EXPECT_NE(strategy.find("\r\n"), std::string::npos) << strategy;
  // The first profile has a cube and packages, so the export writes a cube row for it.
  EXPECT_GT(dfetch(h, "no_pkgs_1"), 0.0);
  EXPECT_NEAR(dfetch(h, "Tot_Cube1"), dfetch(h, "cube_1") * dfetch(h, "no_pkgs_1"), 0.01);
  // The origin is known to the cost model's postal table.
  OpenedTable postal(session.handle(), Data("Postal"), "postal");
  std::string origin = Text(h, "postal");
  // Joins the first and last three characters, dropping what stands between: "L5B 3C1" would be
  // sought as "L5B3C1".
  EXPECT_EQ(seek(postal.get(), origin.substr(0, 3) + origin.substr(origin.size() - 3)), kDbOk) << origin;
}

TEST_F(SampleBid, TailCarriesEveryFieldTheStagesReadAndWrite) {
  OpenedTable tail(session.handle(), Bid("Tail"));
  ASSERT_TRUE(tail);
  for (const char* name : {"market", "svc_desc", "postal", "city", "ctry_code", "from_post"})
    ExpectField(tail.get(), name, 'C');
  for (const char* name : {"letter", "auto_gen"}) ExpectField(tail.get(), name, 'L');
  for (const char* name : {"svc_level", "svc_code", "tot_pcs", "tot_wgt", "charge", "addcharge", "xAreachg",
                           "tot_charge", "zone", "tot_crate"})
    ExpectField(tail.get(), name, 'N');
}

// The keys the cost-model stage seeks for a Canadian postal code, in its order.
std::vector<std::string> CanadianKeys(const std::string& code) {
  // "M5V 3L9" gives "M5V3L9", "M5V***" and "M5V 30"; the third keeps the space, so all three are
  // six characters long. A code shorter than three characters would make substr throw.
  return {code.substr(0, 3) + code.substr(code.size() - 3), code.substr(0, 3) + "***", code.substr(0, 5) + "0"};
}

TEST_F(SampleBid, EveryShipmentIsAtASelectedServiceToAKnownPlace) {
  OpenedTable head(session.handle(), Bid("Head"));
  OpenedTable tail(session.handle(), Bid("Tail"));
  OpenedTable services(session.handle(), Data("Services"));
  OpenedTable country(session.handle(), Data("Country"), "code");
  OpenedTable postal(session.handle(), Data("Postal"), "postal");
  OpenedTable uszip(session.handle(), Data("Uszip"), "zip_code");
  OpenedTable uspostal(session.handle(), Data("Uspostal"), "zip");
  ASSERT_TRUE(head && tail && services && country && postal && uszip && uspostal);
  // The Head has a single row, which stays current through the loop below for reading the
  // selection flags.
  d4top(head.get());

  std::set<std::string> markets;
  std::set<bool> kinds;
  int rows = 0;
  int unknownCountries = 0;
  for (int rc = d4top(tail.get()); rc == kDbOk; rc = d4skip(tail.get(), 1), ++rows) {
    Data4 t = tail.get();
    std::string market = Text(t, "market");
    bool letter = tfetch(t, "letter");
    std::string where = Text(t, "postal");
    SCOPED_TRACE(Format("row %d: %s %s", rows + 1, market, where));
    markets.insert(market);
    kinds.insert(letter);
    EXPECT_FALSE(tfetch(t, "auto_gen"));
    EXPECT_GT(ifetch(t, "tot_pcs"), 0);
    EXPECT_GT(dfetch(t, "tot_wgt"), 0.0);

    bool found = false;
    // Searches the catalogue from the top for each shipment by market, kind and level. The break
    // leaves the matching service as the current record, which the code, description and selection
    // checks below read.
    for (int s = d4top(services.get()); s == kDbOk; s = d4skip(services.get(), 1)) {
      found = Text(services.get(), "market") == market && tfetch(services.get(), "letter") == letter &&
              ifetch(services.get(), "svc_level") == ifetch(t, "svc_level");
      if (found) break;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(ifetch(t, "svc_code"), ifetch(services.get(), "svc_code"));
    EXPECT_EQ(Text(t, "svc_desc"), Text(services.get(), "service"));
    // Only rows at a selected level are expanded.
    EXPECT_TRUE(tfetch(head.get(), Text(services.get(), "dbf_field") + "p"));

    std::string code = Text(t, "ctry_code");
    // One international row goes to a country the reference table lacks.
    if (seek(country.get(), code) != kDbOk) {
      EXPECT_EQ(market, "I") << code;
      ++unknownCountries;
      // The loop's skip and row count still run; only the place checks are left out.
      continue;
    }
    if (market == "D") {
      EXPECT_EQ(code, "CA");
      bool known = false;
      // One known key is enough, and once it is found the short circuit makes no further seeks.
      for (const std::string& key : CanadianKeys(where)) known = known || seek(postal.get(), key) == kDbOk;
      EXPECT_TRUE(known);
    } else if (market == "S") {
      EXPECT_EQ(code, "US");
      // Only the first five characters are sought, so "12345-6789" would be looked up as "12345"
      // in both tables.
      EXPECT_EQ(seek(uszip.get(), where.substr(0, 5)), kDbOk);
      EXPECT_EQ(seek(uspostal.get(), where.substr(0, 5)), kDbOk);
    } else {
      EXPECT_EQ(market, "I");
      EXPECT_NE(code, "CA");
      EXPECT_NE(code, "US");
    }
  }
  EXPECT_EQ(markets, (std::set<std::string>{"D", "S", "I"}));
  EXPECT_EQ(kinds, (std::set<bool>{false, true}));
  EXPECT_GE(rows, 24);
  EXPECT_EQ(unknownCountries, 1);
}

TEST_F(SampleBid, TailTakesTheExpansionsIndex) {
  // The index is built on a copy, so the bid's own table stays as it was generated.
  ASSERT_TRUE(FileSys::CopyFile(Bid("Tail.dbf"), dir / "x1Tail.dbf", false));
  // A package at level 1 in market D gives "D", "0" and " 1", so the key is "D0 1". STR pads the
  // level to two places, just as %2d does.
  const Tag4Info shipServ[] = {{"ShipServ", "market+IIF(letter,\"1\",\"0\")+STR(svc_level,2)", nullptr, 0, 0},
                               {nullptr, nullptr, nullptr, 0, 0}};
  ASSERT_EQ(CreateIndex(session.handle(), dir / "x1Tail", shipServ), kDbOk);
  OpenedTable view(session.handle(), dir / "x1Tail.dbf", "ShipServ");
  ASSERT_TRUE(view);
  // Keys as the expansion writes them: Format("%s%d%2d", market, letter, level).
  for (const char* present : {"D0 1", "D0 3", "D1 2", "S0 1", "S1 2", "I0 2"})
    EXPECT_EQ(seek(view.get(), present), kDbOk) << present;
  // These rule out a seek that accepts near matches: "D1 2" is present, but "D1 1" must not be
  // found.
  for (const char* absent : {"D0 0", "D1 1", "I1 2", "S0 5"}) EXPECT_NE(seek(view.get(), absent), kDbOk) << absent;
}

TEST_F(SampleBid, IntakePairsNameTheBidsThreeFiles) {
  std::string intake = FileSys::Join(bids, "intake");
  // Three bid files, each as a name file and a content file, make six.
  EXPECT_EQ(FileSys::ListFiles(intake).size(), 6u);
  std::set<std::string> bidNames;
  for (const char* suffix : {"Head.dbf", "Head.fpt", "Tail.dbf"}) {
    std::string target = kSampleBid + suffix;
    SCOPED_TRACE(target);
    std::vector<std::string> names = FileSys::ListFiles(intake, "*.fnm");
    std::string pair;
    for (const std::string& name : names) {
      std::string text = ReadFile(FileSys::Join(intake, name));
      // Only the first line is compared. Cutting three characters keeps the dot, so "a.fnm" leaves
      // "a.", ready for either extension.
      if (text.substr(0, text.find_first_of("\r\n")) == target) pair = name.substr(0, name.size() - 3);
    }
    ASSERT_FALSE(pair.empty()) << "no name file names the target";
    EXPECT_EQ(ReadFile(FileSys::Join(intake, pair + "fnm")), target + "\r\n");
    // The content file is the name file's name with "DMT" for its last three characters.
    std::string content = ReadFile(FileSys::Join(intake, pair + "DMT"));
    EXPECT_FALSE(content.empty());
    EXPECT_EQ(content, ReadFile(Bid(suffix)));
    // The cycle takes the bid name from the target: lower case, less its last 8 characters.
    bidNames.insert(AsciiLower(target).substr(0, target.size() - 8));
  }
  EXPECT_EQ(bidNames, (std::set<std::string>{kSampleBid}));
}

}  // namespace
}  // namespace corvanta::sample
