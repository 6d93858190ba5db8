// The sample data folder with the rating stand-in's own tables: the stand-in rates the sample
// destinations, and every zone its EasyZone gives for a catalogue service is in the template.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rater/EngineEntryPoints.h"
#include "standins/rating/ZOVSample.h"
#include "support/FileSys.h"
#include "support/Util.h"
#include "testsupport/DbfSession.h"
#include "testsupport/TempProgramFolder.h"
#include "tools/SampleData.h"
#include "tools/SampleTables.h"

namespace corvanta::sample {
namespace {

using test::DbfSession;
using test::OpenedTable;
using test::TempProgramFolder;

class SampleRatingData : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(MakeDataFolder(data_, error)) << error;
    load_ = OpenEngineLibrary(TempProgramFolder::BuildProgramFolder() + "/ZOVRator.so");
    ASSERT_EQ(load_.status, EngineLoad::Status::Loaded) << load_.detail;
    std::string missing;
    ASSERT_TRUE(BindEngineEntryPoints(load_.module.get(), e_, missing)) << missing;
    e_.SetZOVRateDir((data_ + "/").c_str());
    e_.CheckIndexes();
    s_ = e_.StartZOVRating();
  }
  void TearDown() override {
    if (e_.CloseZOVRating) e_.CloseZOVRating(s_);
  }

  // The zone of a one-package shipment from the sample bid's origin; -1 when not rateable.
  int Zone(const char* to, const char* country) {
    e_.NewSource(s_, "L5B3C1");
    e_.NewShipment(s_, to, "", "", country, "");
    e_.SetShipPkgDetails(s_, 0, 1, "P/P", 0, 0, 0, 0, 0);
    e_.AddPackage(s_, 0, 0, 0, 0, 0, 0, 2.0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!CalculateOk(e_.Calculate(s_))) return -1;
    std::int32_t zone = -1;
    e_.GetShipmentZone(s_, &zone, 1);
    return zone;
  }

  DbfSession session_;
  std::string data_ = session_ / "Data";
  EngineLoad load_;
  TEngineEntryPoints e_;
  std::int32_t s_ = 0;
};

TEST_F(SampleRatingData, TheStandInRatesTheSampleDestinations) {
  for (const char* file : {"ZOVCity.txt", "ZOVZone.txt", "ZOVRate.txt"})
    EXPECT_TRUE(FileSys::FileExists(data_ + "/" + file)) << file;
  struct Case {
    const char* to;
    const char* country;
    int zone;
  };
  // Mississauga to Mississauga, Vancouver (four bands west), Halifax (two east), the US, abroad.
  for (const Case& c : {Case{"L5B3C1", "CA", 1}, Case{"V6B4Y8", "CA", 4}, Case{"B3J3A5", "CA", 3},
                        Case{"60601", "US", 7}, Case{"", "GB", 8}})
    EXPECT_EQ(Zone(c.to, c.country), c.zone) << c.to << " " << c.country;
}

TEST_F(SampleRatingData, EveryEasyZoneOfTheCatalogueIsInTheTemplate) {
  std::set<int> templateZones;
  {
    OpenedTable tmpl(session_.handle(), data_ + "/ShipmentData");
    ASSERT_TRUE(tmpl);
    for (int rc = d4top(tmpl.get()); rc == kDbOk; rc = d4skip(tmpl.get(), 1))
      templateZones.insert(ifetch(tmpl.get(), "Zone"));
  }
  const std::vector<int> easy = zov::SampleEasyZones();
  EXPECT_EQ(templateZones, std::set<int>(easy.begin(), easy.end()));

  OpenedTable services(session_.handle(), data_ + "/Services");
  ASSERT_TRUE(services);
  std::set<int> given;
  for (int rc = d4top(services.get()); rc == kDbOk; rc = d4skip(services.get(), 1)) {
    const int code = ifetch(services.get(), "svc_code");
    for (int zone = 1; zone <= 8; ++zone)
      for (const char* country : {"CA", "US", "GB"}) {
        const int z = e_.EasyZone(code, zone, country);
        EXPECT_TRUE(templateZones.count(z)) << "service code " << code << " zone " << zone << " gives " << z;
        given.insert(z);
      }
  }
  // The letter services reach the Letters rows, the others the Multi rows.
  EXPECT_EQ(given, templateZones);
}

}  // namespace
}  // namespace corvanta::sample
