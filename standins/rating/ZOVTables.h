#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace corvanta::zov {

// File names of the engine's tables in the data folder.
inline constexpr const char* kCityFile = "ZOVCity.txt";
inline constexpr const char* kZoneFile = "ZOVZone.txt";
inline constexpr const char* kRateFile = "ZOVRate.txt";

// Prices of one zone and service level.
struct Rate {
  double envelope = 0;  // one envelope
  double base = 0;      // per shipment, or per package with single rating on
  double perWeight = 0; // per unit of weight
};

// A zone line: origin region, destination region (or country code), zone.
struct ZoneRule {
  std::string origin, destination;
  int zone = 0;
};

// An EasyZone line: service code ("*" any), destination country (or "INTL", "*"), offset.
struct EasyRule {
  std::string service, country;
  int offset = 0;
};

// The engine's tables as read from its data folder; a missing file gives empty tables
// and malformed lines are skipped, so the engine then simply rates nothing.
struct Tables {
  std::vector<std::pair<std::string, std::string>> canadianCities;  // postal prefix, city
  std::vector<std::pair<std::string, std::string>> usCities;        // ZIP prefix, city
  std::vector<ZoneRule> zones;
  std::vector<EasyRule> easy;
  std::map<std::pair<int, int>, Rate> rates;  // (zone, service level)
  double fuelPercent = 0;
  int extendedArea = 0;

  // Reads the three files of the folder (with or without its trailing '/').
  static Tables Load(const std::string& dataFolder);

  // City of the longest matching prefix, "" when none matches.
  std::string CanadianCity(const std::string& postal) const;
  std::string UsCity(const std::string& zip) const;
  // Zone of the first rule matching origin and destination, -1 when none does.
  // destination is a province, "US", or "INTL" with its country code beside it.
  int Zone(const std::string& origin, const std::string& destination, const std::string& country) const;
  // offset + zone of the first matching EasyZone rule; zone itself when none matches.
  int EasyZone(int service, int zone, const std::string& country) const;
};

}  // namespace corvanta::zov
