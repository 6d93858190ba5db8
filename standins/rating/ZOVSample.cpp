/*
 * Generates the city, zone and rate files that Tables::Load reads, with zones and prices computed
 * by simple formulas. The zone and rate texts are built in memory before any file is written. Line
 * order in the zone file matters, because lookups there take the first match.
 */
#include "ZOVSample.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ZOVTables.h"

namespace corvanta::zov {

namespace {

// West to east; the zone within Canada is 1 + the distance between two places in this order.
struct Province {
  const char* code;
  int band;
};
// Bands run from 0 to 5, so zones within Canada run from 1 to 6.
constexpr Province kProvinces[] = {{"BC", 0}, {"YT", 0}, {"AB", 1}, {"NT", 1}, {"SK", 2}, {"MB", 2}, {"NU", 2},
                                   {"ON", 3}, {"QC", 4}, {"NB", 5}, {"NS", 5}, {"PE", 5}, {"NL", 5}};

// Overlapping prefixes may stand in any order, as the longest one wins.
constexpr const char* kCities =
    "# country  postal prefix  city (longest prefix wins)\n"
    "CA A1 St. John's\nCA B3 Halifax\nCA C1A Charlottetown\nCA E3 Fredericton\nCA G1 Quebec\n"
    "CA H Montreal\nCA K1 Ottawa\nCA K2 Ottawa\nCA L5 Mississauga\nCA M Toronto\nCA R2 Winnipeg\n"
    "CA R3 Winnipeg\nCA S4 Regina\nCA S7 Saskatoon\nCA T2 Calgary\nCA T3 Calgary\nCA T5 Edmonton\n"
    "CA T6 Edmonton\nCA V5 Vancouver\nCA V6 Vancouver\nCA X1A Yellowknife\nCA Y1A Whitehorse\n"
    "US 021 Boston\nUS 100 New York\nUS 191 Philadelphia\nUS 331 Miami\nUS 606 Chicago\nUS 770 Houston\n"
    "US 802 Denver\nUS 850 Phoenix\nUS 900 Los Angeles\nUS 981 Seattle\n";

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // Checked after close, because buffered text may fail to reach the disk only then.
  return out.good();
}

std::string Money(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

// Must be kept in step with the zones and the letter offset that WriteSampleRatingData writes.
std::vector<int> SampleEasyZones() {
  std::vector<int> zones;
  for (int z = 1; z <= 8; ++z) zones.push_back(z);
  for (int z = 1; z <= 8; ++z) zones.push_back(300 + z);
  return zones;
}

bool WriteSampleRatingData(const std::string& dataFolder) {
  const std::filesystem::path folder(dataFolder);
  std::error_code ec;
  // The error code is not examined: if the folder could not be made, the first file write fails
  // and reports it.
  std::filesystem::create_directories(folder, ec);

  std::ostringstream zones;
  zones << "# zone <origin> <destination> <zone>: first matching line wins, * matches anything\n";
  // Every ordered pair gets a line, so both directions are found. BC to ON is 1 + |0 - 3| = 4.
  for (const auto& from : kProvinces)
    for (const auto& to : kProvinces)
      zones << "zone " << from.code << ' ' << to.code << ' ' << 1 + std::abs(from.band - to.band) << '\n';
  zones << "zone * US 7\nzone * INTL 8\n"
        << "# easy <service code> <country> <offset>: EasyZone gives offset + zone\n";
  // These lines must precede the "easy * *" line, which would otherwise match first. Letter
  // service 2 in zone 4 gives 304; service 9 gives 4.
  for (int code : kSampleLetterServiceCodes) zones << "easy " << code << " * 300\n";
  zones << "easy * * 0\n";

  std::ostringstream rates;
  rates << "# rate <zone> <service level> <envelope> <base> <per weight unit>\n";
  // Zone 1 at level 0 gives 7.25 for an envelope, 11.00 base and 0.55 per weight unit.
  for (int zone = 1; zone <= 8; ++zone)
    for (int level = 0; level <= 6; ++level)
      rates << "rate " << zone << ' ' << level << ' ' << Money(6.0 + 1.25 * zone + 1.5 * level) << ' '
            << Money(9.0 + 2.0 * zone + 2.5 * level) << ' ' << Money(0.4 + 0.15 * zone + 0.05 * level) << '\n';
  rates << "fuel 12.5\nextarea 3\n";

  // The first failure stops the chain, so later files may keep their earlier contents.
  return WriteText(folder / kCityFile, kCities) && WriteText(folder / kZoneFile, zones.str()) &&
         WriteText(folder / kRateFile, rates.str());
}

}  // namespace corvanta::zov
