// The stand-in rating engine through the same dlopen binding the program uses.
#include <gtest/gtest.h>

#include <cstring>

#include "rater/EngineEntryPoints.h"
#include "testsupport/Process.h"
#include "testsupport/TempDir.h"
#include "testsupport/TempProgramFolder.h"

using corvanta::EngineLoad;
using corvanta::TEngineEntryPoints;
using corvanta::test::TempDir;
using corvanta::test::TempProgramFolder;
using corvanta::test::WriteFile;

namespace {

constexpr const char* kCities = "CA M Toronto\nCA M5V Toronto Downtown\nCA K0A Rural Ottawa\n"
                                "US 100 New York\nUS 10001 Manhattan\n# a comment\n\nbad\n";
// A zone line gives origin, destination and zone, with * for any origin. An easy line gives
// service code, country and the amount added to the engine's zone.
constexpr const char* kZones = "zone ON ON 1\nzone ON QC 2   # neighbours\nzone * US 7\nzone * INTL 8\n"
                               "easy 1 * 300\neasy * US 100\neasy * GB 200\nzone broken\n";
// A rate line holds zone, level, envelope price, package base and price per unit of weight. The
// fuel figure is a percentage of the charge: 10 makes 0.60 of 6.00.
constexpr const char* kRates = "rate 1 0 5.00 10.00 1.00\nrate 2 0 6.00 12.00 2.00\nrate 7 1 9.00 20.00 3.00\n"
                               "rate 8 0 x 1 1\nfuel 10\nextarea 4\n";

// One priced shipment as the program reads it back.
struct Priced {
  bool ok = false;
  double charge = -1, additional = -1;
  // The zone starts at -2 because -1 is the engine's own answer for no zone, so a zone that was
  // never written stands out.
  std::int32_t surcharge = -1, zone = -2;
};

// Opens one session per test and closes it afterwards. The entry points in e_ lead into the
// library held by load_, so load_ has to live as long as they are called.
class ZOVRator : public ::testing::Test {
 protected:
  void SetUp() override {
    load_ = corvanta::OpenEngineLibrary(TempProgramFolder::BuildProgramFolder() + "/ZOVRator.so");
    ASSERT_EQ(load_.status, EngineLoad::Status::Loaded) << load_.detail;
    std::string missing;
    ASSERT_TRUE(corvanta::BindEngineEntryPoints(load_.module.get(), e_, missing)) << missing;
    WriteFile(data_ / "ZOVCity.txt", kCities);
    WriteFile(data_ / "ZOVZone.txt", kZones);
    WriteFile(data_ / "ZOVRate.txt", kRates);
    // The data folder is set, with its closing slash, before the indexes are checked and the
    // session is opened.
    e_.SetZOVRateDir((data_.path() + "/").c_str());
    e_.CheckIndexes();
    s_ = e_.StartZOVRating();
  }
  void TearDown() override { e_.CloseZOVRating(s_); }

  Priced Read() {
    Priced p;
    p.ok = corvanta::CalculateOk(e_.Calculate(s_));
    double unused[4];
    if (p.ok) e_.GetShipmentCharges(s_, &p.charge, &unused[0], &unused[1], &unused[2], &unused[3], &p.additional,
                                    &p.surcharge);
    // The zone is read even when the calculation failed, since a shipment can have a zone and
    // still no price.
    e_.GetShipmentZone(s_, &p.zone, 0);
    return p;
  }
  Priced Envelope(const char* from, const char* to, const char* state, const char* country, int level,
                  const char* bill = "P/P") {
    e_.NewSource(s_, from);
    e_.NewShipment(s_, to, "", state, country, "");
    e_.SetShipENVDetails(s_, level, bill, 0, 0, 0, 0, 0, 0, 0);
    return Read();
  }
  void Package(double weight) { e_.AddPackage(s_, 0, 0, 0, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0); }
  std::string Lookup(void (*fn)(const char*, char*), const char* postal) {
    char out[corvanta::kEngineLookupSize];
    // Filled with 'x' so that a lookup that writes nothing cannot pass for an empty answer.
    std::memset(out, 'x', sizeof out);
    fn(postal, out);
    return out;
  }

  EngineLoad load_;
  TEngineEntryPoints e_;
  TempDir data_;
  std::int32_t s_ = 0;
};

}  // namespace

TEST_F(ZOVRator, PlaceLookups) {
  const std::pair<const char*, const char*> provinces[] = {
      {"M5V 3L9", "ON"}, {"h3b 2y5", "QC"}, {"A1C", "NL"}, {"X0A 0H0", "NU"}, {"X1A 2P7", "NT"},
      {"Y1A", "YT"},     {"T2P", "AB"},     {"D1A", ""},   {"12345", ""},   {"", ""}};
  for (const auto& [postal, province] : provinces) EXPECT_EQ(Lookup(e_.GetCdnProv, postal), province) << postal;
  const std::pair<const char*, const char*> states[] = {{"10001", "NY"}, {"90210", "CA"}, {"00501", "NY"},
                                                        {"99950", "AK"}, {"02134", "MA"}, {"75201", "TX"},
                                                        {"00100", ""},   {"1A", ""},      {"M5V", ""}};
  for (const auto& [zip, state] : states) EXPECT_EQ(Lookup(e_.GetUSState, zip), state) << zip;
  // Cities: the longest prefix of the table wins.
  EXPECT_EQ(Lookup(e_.GetCdnCity, "m5v 3l9"), "Toronto Downtown");
  // "M4C" fits only the entry "M", while "M5V" above fits both "M" and "M5V" and takes the longer
  // one.
  EXPECT_EQ(Lookup(e_.GetCdnCity, "M4C 1A1"), "Toronto");
  EXPECT_EQ(Lookup(e_.GetCdnCity, "V6B"), "");
  EXPECT_EQ(Lookup(e_.GetUSCity, "10001"), "Manhattan");
  EXPECT_EQ(Lookup(e_.GetUSCity, "10002"), "New York");
  EXPECT_EQ(Lookup(e_.GetUSCity, "20001"), "");
}

TEST_F(ZOVRator, EnvelopesAndPackagesArePricedByZoneAndLevel) {
  Priced p = Envelope("M5V 3L9", "H3B 2Y5", "QC", "CA", 0);
  EXPECT_TRUE(p.ok);
  // Ontario to Quebec is zone 2, and its level 0 line has the envelope price 6.00.
  EXPECT_DOUBLE_EQ(p.charge, 6.00);
  EXPECT_DOUBLE_EQ(p.additional, 0.60);
  EXPECT_EQ(p.surcharge, 0);
  EXPECT_EQ(p.zone, 2);

  // The province comes from the postal code when none is given; a rural area pays its surcharge.
  p = Envelope("M5V 3L9", "K0A 1A0", "", "CA", 0);
  EXPECT_DOUBLE_EQ(p.charge, 5.00);
  // The surcharge is reported on its own: the charge stays at zone 1's 5.00.
  EXPECT_EQ(p.surcharge, 4);
  EXPECT_EQ(p.zone, 1);

  // Packages: one base per shipment plus the weight, or one base per package with single rating.
  e_.NewSource(s_, "M5V 3L9");
  e_.NewShipment(s_, "M4C 1A1", "Toronto", "ON", "CA", "Canada");
  e_.SetShipPkgDetails(s_, 0, 0, "P/P", 0, 0, 0, 0, 0);
  Package(1.5);
  Package(2.5);
  p = Read();
  // One base of 10.00 plus 1.5 + 2.5 units of weight at 1.00. With single rating the base counts
  // for each package: 2 x 10.00 + 4.00 = 24.00.
  EXPECT_DOUBLE_EQ(p.charge, 14.00);
  EXPECT_DOUBLE_EQ(p.additional, 1.40);
  e_.SetSingleRateOn(s_);
  p = Read();
  EXPECT_DOUBLE_EQ(p.charge, 24.00) << "single rating stays on for the session";
  e_.ClearPackages(s_);
  EXPECT_FALSE(Read().ok) << "a package shipment without packages";
  Package(1.0);
  // Single rating is still on, but one package has one base: 10.00 + 1.00.
  EXPECT_DOUBLE_EQ(Read().charge, 11.00);

  // The US from a Canadian origin.
  e_.NewShipment(s_, "10001", "", "NY", "US", "United States");
  e_.SetShipPkgDetails(s_, 0, 1, "F/C", 0, 0, 0, 0, 0);
  Package(2.0);
  p = Read();
  // Zone 7 at level 1 costs 20.00 + 2 x 3.00. The package of the shipment before is no longer
  // counted.
  EXPECT_DOUBLE_EQ(p.charge, 26.00);
  EXPECT_EQ(p.zone, 7);
}

TEST_F(ZOVRator, ShipmentsItCannotRate) {
  struct Case {
    const char *what, *from, *to, *state, *country, *bill;
    int level;
    std::int32_t zone;
  };
  // A zone of -1 means that the zone search already failed, as for T2P, whose province has no zone
  // line. A zone of 2 or 8 means that the zone was found but the bill option or the rate line
  // could not be used.
  const Case cases[] = {
      {"no country", "M5V", "H3B", "QC", "", "P/P", 0, -1},
      {"no zone from this origin", "T2P", "H3B", "QC", "CA", "P/P", 0, -1},
      {"unknown origin to Canada", "", "H3B", "", "CA", "P/P", 0, -1},
      {"no province", "M5V", "D1A", "", "CA", "P/P", 0, -1},
      {"unknown bill option", "M5V", "H3B", "QC", "CA", "XYZ", 0, 2},
      {"empty bill option", "M5V", "H3B", "QC", "CA", "", 0, 2},
      {"no rate for the level", "M5V", "H3B", "QC", "CA", "P/P", 5, 2},
      {"malformed rate line", "M5V", "SW1A", "", "GB", "P/P", 0, 8},
  };
  for (const auto& c : cases) {
    const Priced p = Envelope(c.from, c.to, c.state, c.country, c.level, c.bill);
    EXPECT_FALSE(p.ok) << c.what;
    EXPECT_EQ(p.zone, c.zone) << c.what;
  }
  // Charges read without a good Calculate are zero.
  double charge = -1, unused = -1, additional = -1;
  std::int32_t surcharge = -1;
  // The variables start at -1, so the zeros below must have been written by the engine. The
  // session still holds the last case, which could not be rated.
  e_.GetShipmentCharges(s_, &charge, &unused, &unused, &unused, &unused, &additional, &surcharge);
  EXPECT_EQ(charge, 0);
  EXPECT_EQ(additional, 0);
  EXPECT_EQ(surcharge, 0);
  // A session that was never opened rates nothing.
  EXPECT_FALSE(corvanta::CalculateOk(e_.Calculate(s_ + 1000)));
}

TEST_F(ZOVRator, EasyZoneAndSessions) {
  // Code 1 matches the line for any country: 300 + 2. Below, "gb" matches GB in lower case, and
  // France has no line, so its zone stays 8.
  EXPECT_EQ(e_.EasyZone(1, 2, "CA"), 302);
  EXPECT_EQ(e_.EasyZone(5, 7, "US"), 107);
  EXPECT_EQ(e_.EasyZone(5, 8, "gb"), 208);
  EXPECT_EQ(e_.EasyZone(5, 8, "FR"), 8);

  // Each session has its own source and shipment.
  const std::int32_t other = e_.StartZOVRating();
  EXPECT_NE(other, s_);
  e_.NewSource(other, "T2P");
  EXPECT_TRUE(Envelope("M5V", "H3B", "QC", "CA", 0).ok);
  e_.NewShipment(other, "H3B", "", "QC", "CA", "");
  e_.SetShipENVDetails(other, 0, "P/P", 0, 0, 0, 0, 0, 0, 0);
  // The same destination fails from T2P and is then still priced from M5V on the first session, so
  // neither session overwrites the other's source.
  EXPECT_FALSE(corvanta::CalculateOk(e_.Calculate(other)));
  EXPECT_TRUE(corvanta::CalculateOk(e_.Calculate(s_)));
  e_.CloseZOVRating(other);
}

TEST_F(ZOVRator, TheSampleTablesRateAcrossCanadaAndAbroad) {
  TempDir sample;
  const std::string tool = TempProgramFolder::BuildFile("standins/zovrator-sample");
  ASSERT_EQ(corvanta::test::RunProgram({tool, sample.path() + "/Data"}), 0);
  // The session opened in SetUp stays in use; from here on it prices from the generated sample
  // tables instead of the small ones.
  e_.SetZOVRateDir((sample.path() + "/Data/").c_str());
  EXPECT_EQ(Lookup(e_.GetCdnCity, "H3B 2Y5"), "Montreal");
  EXPECT_EQ(Lookup(e_.GetUSCity, "90012"), "Los Angeles");
  Priced p = Envelope("M5V 3L9", "H3B 2Y5", "QC", "CA", 0);
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.zone, 2);
  EXPECT_DOUBLE_EQ(p.charge, 8.50);
  EXPECT_DOUBLE_EQ(p.additional, 1.06);
  EXPECT_EQ(Envelope("V6B 1A1", "A1C 5M2", "NL", "CA", 6).zone, 6);
  EXPECT_EQ(Envelope("M5V 3L9", "90210", "CA", "US", 3).zone, 7);
  EXPECT_EQ(Envelope("M5V 3L9", "75008", "", "FR", 3).zone, 8);
  // Each level from 0 to 6 needs a usable rate line for the US zone.
  for (int level = 0; level <= 6; ++level) EXPECT_TRUE(Envelope("M5V", "90210", "CA", "US", level).ok) << level;
  // Letter services (codes 1 to 3) count from 301; all others keep the engine's zone.
  for (int zone = 1; zone <= 8; ++zone) {
    EXPECT_EQ(e_.EasyZone(2, zone, "CA"), 300 + zone);
    EXPECT_EQ(e_.EasyZone(20, zone, "US"), zone);
  }
}

TEST(ZOVRatorBinding, ALibraryLackingAnEntryPointBindsNothing) {
  EngineLoad load =
      corvanta::OpenEngineLibrary(TempProgramFolder::BuildFile("lib/ZOVRatorWithoutEasyZone.so"));
  ASSERT_EQ(load.status, EngineLoad::Status::Loaded) << load.detail;
  TEngineEntryPoints table;
  // One entry is filled beforehand, so that the check for null below proves that a failed binding
  // clears the table and does not merely leave it alone.
  table.Calculate = +[](std::int32_t) -> std::int32_t { return 1; };
  std::string missing;
  EXPECT_FALSE(corvanta::BindEngineEntryPoints(load.module.get(), table, missing));
  EXPECT_EQ(missing, "EasyZone");
  EXPECT_EQ(table.StartZOVRating, nullptr);
  EXPECT_EQ(table.Calculate, nullptr) << "the table is left unbound";
  EXPECT_FALSE(table.Complete());
  EXPECT_EQ(corvanta::EngineEntryPointNames()[0], std::string("StartZOVRating"));
  EXPECT_EQ(corvanta::EngineEntryPointNames()[19], std::string("EasyZone"));
}
