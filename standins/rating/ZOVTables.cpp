/*
 * Loads the city, zone and rate files into memory and answers lookups on them. A file that cannot
 * be opened yields no lines, so its tables stay empty and no error is raised. City lookups take
 * the longest matching prefix, while zone lookups take the first matching line, so file order
 * counts there. Region names and prefixes are normalised on loading so that lookups can compare
 * plain text.
 */
#include "ZOVTables.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ZOVPlaces.h"

namespace corvanta::zov {

namespace {

// Lines of a text file without comments ('#' to the end) and without blank lines.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // The comment goes first, so that blanks standing before the '#' are trimmed as well.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The whole text must be a number: "7x" and "" fail and leave `out` unchanged.
bool ParseInt(const std::string& s, int& out) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && !*end;
}

std::string Upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Only a strictly longer prefix replaces the best, so the first of two equal prefixes wins and an
// empty one does not match. With "K" and "K1" in the table, "K1A0B1" takes the city of "K1".
std::string LongestPrefix(const std::vector<std::pair<std::string, std::string>>& table, const std::string& key) {
  std::size_t best = 0;
  std::string city;
  for (const auto& [prefix, name] : table)
    if (prefix.size() > best && key.compare(0, prefix.size(), prefix) == 0) {
      best = prefix.size();
      city = name;
    }
  return city;
}

}  // namespace

Tables Tables::Load(const std::string& dataFolder) {
  std::string folder = dataFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  Tables t;

  for (const auto& line : ReadLines(folder + kCityFile)) {
    std::istringstream in(line);
    std::string country, prefix;
    in >> country >> prefix;
    std::string city;
    // Takes the rest of the line, so names with blanks such as "New York" stay whole.
    std::getline(in >> std::ws, city);
    if (prefix.empty() || city.empty()) continue;
    country = Upper(country);
    if (country == "CA") t.canadianCities.emplace_back(NormalisePostal(prefix), city);
    else if (country == "US") t.usCities.emplace_back(NormalisePostal(prefix), city);
  }

  for (const auto& line : ReadLines(folder + kZoneFile)) {
    std::istringstream in(line);
    std::string kind, a, b, n, extra;
    in >> kind >> a >> b >> n >> extra;
    int value = 0;
    // A fifth word or a missing or malformed number drops the line; the other lines still load.
    if (!extra.empty() || !ParseInt(n, value)) continue;
    kind = Upper(kind);
    // The service stays as text because it may be "*"; EasyZone turns it into a number when
    // matching.
    if (kind == "ZONE") t.zones.push_back({Upper(a), Upper(b), value});
    else if (kind == "EASY") t.easy.push_back({a, Upper(b), value});
  }

  for (const auto& line : ReadLines(folder + kRateFile)) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    // Relies on ReadLines having dropped blank lines, as w[0] needs at least one word.
    const std::string kind = Upper(w[0]);
    if (kind == "RATE" && w.size() == 6) {
      int zone = 0, level = 0;
      Rate r;
      // A rate is stored only when all five numbers parse. A later line for the same zone and
      // level replaces the earlier one, unlike zone lines.
      if (ParseInt(w[1], zone) && ParseInt(w[2], level) && ParseDouble(w[3], r.envelope) &&
          ParseDouble(w[4], r.base) && ParseDouble(w[5], r.perWeight))
        t.rates[{zone, level}] = r;
    } else if (kind == "FUEL" && w.size() == 2) {
      ParseDouble(w[1], t.fuelPercent);
    } else if (kind == "EXTAREA" && w.size() == 2) {
      ParseInt(w[1], t.extendedArea);
    }
  }
  return t;
}

std::string Tables::CanadianCity(const std::string& postal) const {
  return LongestPrefix(canadianCities, NormalisePostal(postal));
}

std::string Tables::UsCity(const std::string& zip) const { return LongestPrefix(usCities, NormalisePostal(zip)); }

// A line's destination may name the region or the country code. Specific lines must therefore
// stand above wildcard ones, and -1 means that no line matched.
int Tables::Zone(const std::string& origin, const std::string& destination, const std::string& country) const {
  const std::string code = Upper(country);
  for (const auto& r : zones) {
    const bool fromOk = r.origin == "*" || r.origin == origin;
    const bool toOk = r.destination == "*" || r.destination == destination || r.destination == code;
    if (fromOk && toOk) return r.zone;
  }
  return -1;
}

int Tables::EasyZone(int service, int zone, const std::string& country) const {
  const std::string code = Upper(country);
  // Countries other than CA and US also answer to "INTL", so a line can name one country or all
  // the rest.
  const std::string kind = code == "CA" || code == "US" ? code : "INTL";
  for (const auto& r : easy) {
    int s = 0;
    // The service is compared as a number, so "01" in the file matches service 1.
    const bool serviceOk = r.service == "*" || (ParseInt(r.service, s) && s == service);
    const bool countryOk = r.country == "*" || r.country == code || r.country == kind;
    if (serviceOk && countryOk) return r.offset + zone;
  }
  // Without a matching line, the zone passes through unchanged.
  return zone;
}

}  // namespace corvanta::zov
