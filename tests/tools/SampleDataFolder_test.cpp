/*
 * Makes a data folder with MakeDataFolder in a temporary directory and opens its tables again
 * through the database engine, to prove they fit the code that reads them. The fixture writes the
 * folder anew for each of its tests, so a test may change the tables freely. The checks go from
 * structure (fields, tags, types) through seeks and row contents to use: stamping a bid, copying
 * the two templates and writing the folder a second time. The last test stands outside the
 * fixture, because it needs the folder to fail.
 */
#include <gtest/gtest.h>

#include <iterator>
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

using test::FieldShapes;
using test::DbfSession;
using test::OpenedTable;
using test::ReadRows;
using test::TempDir;
using test::Text;

// How the stages read a field: text (fetch), logical (tfetch), number (ifetch, dfetch).
enum class Form { Text, Logical, Number };

// One expectation: `field` exists in `table` when it is opened with `tag`, and its type suits
// `form`. The same table appears in many rows and is opened anew for each.
struct FieldUse {
  const char* table;
  const char* tag;  // the tag the stages open the table with
  const char* field;
  Form form;
};

// Every field the stages read or write in the data folder's tables.
const FieldUse kFieldUses[] = {
    {"Services", "", "dbf_field", Form::Text},   {"Services", "", "service", Form::Text},
    {"Services", "", "market", Form::Text},      {"Services", "", "svc_level", Form::Number},
    {"Services", "", "letter", Form::Logical},   {"Services", "", "svc_code", Form::Number},
    {"Services", "", "service_d", Form::Text},   {"Country", "code", "name", Form::Text},
    {"Postal", "postal", "slic", Form::Text},    {"Postal", "postal", "town", Form::Text},
    {"Uszip", "zip_code", "city_name", Form::Text}, {"Uspostal", "zip", "center", Form::Text},
    {"Uspostal", "zip", "rrdd", Form::Text},     {"Results", "", "Service", Form::Text},
    {"Results", "", "svc_code", Form::Text},     {"Results", "", "letter", Form::Logical},
    {"Results", "", "market", Form::Text},       {"Results", "", "prod", Form::Text},
    {"Results", "", "pickup", Form::Number},     {"Results", "", "l_sort", Form::Number},
    {"Results", "", "c_sort", Form::Number},     {"Results", "", "gr_feed", Form::Number},
    {"Results", "", "ramp", Form::Number},       {"Results", "", "airfd", Form::Number},
    {"Results", "", "brkge", Form::Number},      {"Results", "", "pd", Form::Number},
    {"Results", "", "dl", Form::Number},         {"Results", "", "nop", Form::Number},
    {"Results", "", "gs", Form::Number},         {"Results", "", "volume", Form::Number},
    {"Results", "", "expense", Form::Number},    {"ShipmentData", "", "Zone", Form::Number},
    {"ShipmentData", "", "Type", Form::Text},    {"ShipmentData", "", "tot_ship", Form::Number},
    {"ShipmentData", "", "tot_pcs", Form::Number}, {"ShipmentData", "", "tot_crate", Form::Number},
    {"ShipmentData", "", "tot_zovrat", Form::Number}, {"ShipmentData", "", "tot_wgt", Form::Number},
    {"ShipmentData", "", "wgt_p_ship", Form::Number}, {"ShipmentData", "", "tot_1lbrat", Form::Number},
    {"BidStatus", "Bid", "local_bid", Form::Text}, {"BidStatus", "Bid", "Receive", Form::Text},
    {"BidStatus", "Bid", "expand", Form::Text},  {"BidStatus", "Bid", "rate", Form::Text},
    {"BidStatus", "Bid", "move", Form::Text},    {"BidStatus", "Bid", "ot", Form::Text},
    {"BidStatus", "Bid", "post", Form::Text},    {"BidStatus", "Bid", "group", Form::Text},
    {"BidStatus", "Bid", "sql", Form::Text},     {"BidStatus", "Bid", "bid_link", Form::Text},
};

// Compares the engine's one-letter field type with the way of reading. A number may be stored as
// 'N' or 'F'; text and logical accept one type each.
bool TypeServes(char type, Form form) {
  switch (form) {
    case Form::Text: return type == 'C';
    case Form::Logical: return type == 'L';
    case Form::Number: return type == 'N' || type == 'F';
  }
  // Reached only by a value outside the enum, as each enumerator returns from the switch.
  return false;
}

// The members depend on their order: `dir` refers to the directory owned by `session`, and `data`
// is built from `dir`, so `session` has to be declared first. It is also destroyed last, after the
// tables a test opened as locals have gone.
class SampleDataFolder : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can take a complete folder
  // for granted.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(MakeDataFolder(data, error)) << error;
  }
  // Adds no extension: tables are opened by bare name, while the file copy further down passes
  // "ShipmentData.dbf" itself.
  std::string Path(const std::string& table) const { return FileSys::Join(data, table); }

  DbfSession session;
  const test::TempDir& dir = session.dir();
  std::string data = dir / "Data";
};

TEST_F(SampleDataFolder, EveryFieldTheStagesUseOpensWithItsTagAndForm) {
  for (const FieldUse& use : kFieldUses) {
    SCOPED_TRACE(std::string(use.table) + "." + use.field);
    OpenedTable table(session.handle(), Path(use.table), use.tag);
    ASSERT_TRUE(table);
    Field4* field = d4field(table.get(), use.field);
    // Fatal, because f4type on the next line needs a real field.
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(TypeServes(f4type(field), use.form)) << "type " << f4type(field);
  }
  // Start-up names the table "USpostal" and its tag "ZIP"; the cost-model stage "zip".
  OpenedTable upper(session.handle(), Path("USpostal"), "ZIP");
  // With the "Uspostal" and "zip" rows of the list above, this requires that neither the table's
  // name nor its tag depends on upper and lower case.
  EXPECT_TRUE(upper);
}

// Looks up known rows by the tags. Each case relies on a row of the sample places, so removing
// such a place from the lists breaks it here.
TEST_F(SampleDataFolder, SeeksOnTheTagsFindTheSampleRows) {
  struct Case {
    const char* table;
    const char* tag;
    const char* key;
    const char* field;
    const char* value;
  };
  const Case cases[] = {
      {"Country", "code", "CA", "name", "Canada"},
      {"Country", "code", "US", "name", "United States"},
      {"Country", "code", "GB", "name", "United Kingdom"},
      // The cost-model stage's three keys: code without its blank, area, five + "0".
      {"Postal", "postal", "M5V3L9", "town", "Toronto"},
      {"Postal", "postal", "K1A***", "town", "Ottawa"},
      {"Postal", "postal", "L5B3C1", "slic", "06240"},
      {"Uszip", "zip_code", "60601", "city_name", "Chicago"},
      {"Uszip", "zip_code", "02108", "city_name", "Boston"},
      {"Uspostal", "zip", "10007", "center", "NYC01"},
      {"Uspostal", "zip", "10007", "rrdd", " 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.key);
    OpenedTable table(session.handle(), Path(c.table), c.tag);
    ASSERT_TRUE(table);
    // Fatal, since after a failed seek the field would be read from some other row or from none.
    ASSERT_EQ(seek(table.get(), c.key), kDbOk);
    // The comparison is exact: the " 7" of zip 10007 must come back with its leading blank.
    EXPECT_EQ(Text(table.get(), c.field), c.value);
  }
  OpenedTable country(session.handle(), Path("Country"), "code");
  // The counter-check: "ZZ" is no sample country and sorts after "US", the last code, so the seek
  // has to report that it found nothing.
  EXPECT_NE(seek(country.get(), "ZZ"), kDbOk);
}

// Collects one slot text per catalogue row and compares the set with the full grid of market,
// level and letter flag. Two services may share a slot; a missing slot or one outside the grid
// fails.
TEST_F(SampleDataFolder, CatalogueHasALetterAndAPackageAtEveryLevelOfEveryMarket) {
  OpenedTable services(session.handle(), Path("Services"));
  ASSERT_TRUE(services);
  std::set<std::string> slots, stems;
  for (int rc = d4top(services.get()); rc == kDbOk; rc = d4skip(services.get(), 1)) {
    Data4 t = services.get();
    std::string stem = Text(t, "dbf_field");
    // Lower-cased once, so that the searches below find "Letter" as well as "letter".
    std::string name = AsciiLower(Text(t, "service"));
    SCOPED_TRACE(name);
    // The stem names the Head fields stem + "p", "1" and "2", ten characters at most.
    EXPECT_FALSE(stem.empty());
    // Nine plus the one-character suffix makes the ten.
    EXPECT_LE(stem.size(), 9u);
    // insert() reports false for a stem already in the set. Stems are lower-cased first, so two
    // that differ only in case also count as the same.
    EXPECT_TRUE(stems.insert(AsciiLower(stem)).second) << "stem twice: " << stem;
    bool letter = tfetch(t, "letter");
    // The expansion splits the name at its first "letter", else "pkg", else "pak".
    if (letter) {
      EXPECT_NE(name.find(" letter"), std::string::npos);
    } else {
      // "letter" is looked for first, so a package name containing it anywhere would be split at
      // the wrong place.
      EXPECT_EQ(name.find("letter"), std::string::npos);
      EXPECT_TRUE(name.find(" pkg") != std::string::npos || name.find(" pak") != std::string::npos);
    }
    EXPECT_EQ(name.find("single"), std::string::npos);
    EXPECT_EQ(name.find("economy"), std::string::npos);
    EXPECT_FALSE(Text(t, "service_d").empty());
    EXPECT_GT(ifetch(t, "svc_code"), 0);
    // Market "S" at level 2 gives "S21" for a letter and "S20" for a package.
    slots.insert(Format("%s%d%d", Text(t, "market"), ifetch(t, "svc_level"), letter ? 1 : 0));
  }
  // Three markets, six levels and two flags make 36 slots, from "D00" to "S51" in set order.
  std::set<std::string> expected;
  for (const char* market : {"D", "S", "I"})
    for (int level = 0; level <= 5; ++level)
      for (int letter = 0; letter <= 1; ++letter) expected.insert(Format("%s%d%d", market, level, letter));
  EXPECT_EQ(slots, expected);
}

// Follows a bid through the table in three separate openings, so each step has to find what the
// one before it stored.
TEST_F(SampleDataFolder, BidStatusTakesARegistrationAndItsStamps) {
  // Six characters and 34 make 40, the width of "local_bid", so the key is tested without blanks
  // to fill it up.
  const std::string bid = "PB1001" + std::string(34, 'Z');  // as long as the field
  {
    OpenedTable status(session.handle(), Path("BidStatus"), "Bid");
    ASSERT_TRUE(status);
    EXPECT_EQ(d4recCount(status.get()), 0);
    // The row is added blank and gets its key only by the replace of "local_bid". The seek in the
    // next block finds it only if the tag followed that change.
    ASSERT_EQ(d4appendBlank(status.get()), kDbOk);
    replace(status.get(), "local_bid", bid);
    replace(status.get(), "Receive", "2012-03-20 14:05:09");
  }
  {
    OpenedTable status(session.handle(), Path("BidStatus"), "Bid");
    ASSERT_EQ(seek(status.get(), bid), kDbOk);
    for (const char* stamp : {"expand", "rate", "move", "ot", "post", "group", "sql"})
      replace(status.get(), stamp, "2012-03-20 23:59:59");
    // Thirteen characters, the full width of the field; the stamps likewise fill their 19.
    replace(status.get(), "bid_link", "BID0000004711");
  }
  OpenedTable status(session.handle(), Path("BidStatus"), "Bid");
  ASSERT_EQ(seek(status.get(), bid), kDbOk);
  EXPECT_EQ(Text(status.get(), "local_bid"), bid);
  EXPECT_EQ(Text(status.get(), "Receive"), "2012-03-20 14:05:09");
  for (const char* stamp : {"expand", "rate", "move", "ot", "post", "group", "sql"})
    EXPECT_EQ(Text(status.get(), stamp), "2012-03-20 23:59:59") << stamp;
  EXPECT_EQ(Text(status.get(), "bid_link"), "BID0000004711");
}

// Checks the rows of the template first, then uses a copy of it by index as the grouping does.
TEST_F(SampleDataFolder, ShipmentTemplateCoversItsZonesWithBothTypes) {
  OpenedTable tmpl(session.handle(), Path("ShipmentData"));
  ASSERT_TRUE(tmpl);
  std::vector<test::TableRow> rows = ReadRows(tmpl.get());
  ASSERT_FALSE(rows.empty());
  // The loop reads columns by position: 0 is the zone, 1 the type, and the numbers start at 2. A
  // field put in front would shift them all.
  EXPECT_EQ(AsciiLower(rows[0][0].first), "zone");
  for (const test::TableRow& row : rows) {
    int zone = std::stoi(row[0].second);
    std::string type = row[1].second;
    SCOPED_TRACE(Format("zone %d %s", zone, type));
    // Zones up to 290 carry the types "Multi" and "Single", higher ones "Letters" and
    // "Pak/Package". Zone 8 is thus on the first side and 301 on the second.
    if (zone <= 290)
      EXPECT_TRUE(type == "Multi" || type == "Single");
    else
      EXPECT_TRUE(type == "Letters" || type == "Pak/Package");
    // std::stod throws on blank text, so the template must hold written zeros; a blank number
    // fails the test too.
    for (std::size_t i = 2; i < row.size(); ++i) EXPECT_EQ(std::stod(row[i].second), 0.0) << row[i].first;
  }

  // Grouping copies the template, indexes the copy on "Zone" and seeks "%d" keys.
  ASSERT_TRUE(FileSys::CopyFile(Path("ShipmentData.dbf"), dir / "pb1Ship.dbf", false));
  // The entry with the null name ends the list of tags.
  const Tag4Info zoneTag[] = {{"Zone", "Zone", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
  ASSERT_EQ(CreateIndex(session.handle(), dir / "pb1Ship", zoneTag), kDbOk);
  OpenedTable ship(session.handle(), dir / "pb1Ship", "Zone");
  ASSERT_TRUE(ship);
  struct Case {
    const char* key;
    const char* first;
    const char* second;
  };
  // The first and last zone tried from each group, with the types in the order the seeks must meet
  // them.
  for (const Case& c : {Case{"1", "Multi", "Single"}, Case{"8", "Multi", "Single"},
                        Case{"301", "Letters", "Pak/Package"}, Case{"308", "Letters", "Pak/Package"}}) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(d4seek(ship.get(), c.key), kDbOk);
    EXPECT_EQ(Text(ship.get(), "Type"), c.first);
    ASSERT_EQ(d4seekNext(ship.get(), c.key), kDbOk);
    EXPECT_EQ(Text(ship.get(), "Type"), c.second);
    // A third row for the zone must not exist. One would be counted in addition to the two types.
    EXPECT_NE(d4seekNext(ship.get(), c.key), kDbOk);
  }
  // Zone 0 is a shipment that was not rated: no row, so it is not counted.
  EXPECT_NE(d4seek(ship.get(), "0"), kDbOk);
}

// The template has to stay without rows, since the result tables are made from its structure.
TEST_F(SampleDataFolder, ResultsTemplateIsEmptyAndCopiesItsStructure) {
  OpenedTable results(session.handle(), Path("Results"));
  ASSERT_TRUE(results);
  EXPECT_EQ(d4recCount(results.get()), 0);
  std::vector<test::FieldShape> fields = FieldShapes(results.get());
  // The export sends every field of a result row, with its own bid link and model letter.
  for (const test::FieldShape& f : fields) {
    // Names are lower-cased, so "HMF" would be caught as well.
    EXPECT_NE(AsciiLower(f.name), "hmf");
    EXPECT_NE(AsciiLower(f.name), "bid_link");
  }
  ASSERT_EQ(CopyStru(Path("Results"), dir / "pb1ResH"), kDbOk);
  OpenedTable copy(session.handle(), dir / "pb1ResH");
  ASSERT_TRUE(copy);
  EXPECT_EQ(FieldShapes(copy.get()).size(), fields.size());
}

// Runs MakeDataFolder over the folder that SetUp already filled. Equal row counts show that the
// rows were replaced and not added to the old ones.
TEST_F(SampleDataFolder, WritingAgainReplacesEveryTable) {
  // Opens and closes the table for each count, so this test holds none of them open while they are
  // written again.
  auto countRows = [&](const char* name) {
    OpenedTable table(session.handle(), Path(name));
    return d4recCount(table.get());
  };
  // The tables that have rows; Results and BidStatus start empty, so their counts would show
  // nothing.
  const char* tables[] = {"Services", "Country", "Postal", "Uszip", "Uspostal", "ShipmentData"};
  std::vector<int> before;
  for (const char* t : tables) before.push_back(countRows(t));
  std::string error;
  ASSERT_TRUE(MakeDataFolder(data, error)) << error;
  for (std::size_t i = 0; i < std::size(tables); ++i) EXPECT_EQ(countRows(tables[i]), before[i]) << tables[i];

  // The index was made anew with the rows: one key per code, in code order.
  OpenedTable country(session.handle(), Path("Country"), "code");
  ASSERT_EQ(seek(country.get(), "CA"), kDbOk);
  EXPECT_EQ(Text(country.get(), "name"), "Canada");
  // One step on from "CA" must be "CN". A second key for "CA" left in the index would turn up here
  // instead.
  ASSERT_EQ(d4skip(country.get(), 1), kDbOk);
  EXPECT_EQ(Text(country.get(), "code"), "CN");
}

// Uses a bare TempDir, because the fixture would already have made "Data" as a folder. The message
// must contain the path, so that the user sees which folder failed.
TEST(SampleDataFolderFailure, AFileInThePlaceOfTheFolderIsReported) {
  TempDir dir;
  test::WriteFile(dir / "Data", "not a folder");
  std::string error;
  EXPECT_FALSE(MakeDataFolder(dir / "Data", error));
  EXPECT_NE(error.find(dir / "Data"), std::string::npos) << error;
}

}  // namespace
}  // namespace corvanta::sample
