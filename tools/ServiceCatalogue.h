#pragma once
#include <string>
#include <vector>

namespace corvanta::sample {

// One service of the catalogue: a market, level and kind with its code and names.
struct Service {
  char market;              // D domestic, S to the US, I international
  int level;                // 0 to 5
  bool letter;              // letter (envelope) or package
  int code;                 // svc_code
  std::string stem;         // dbf_field: the bid's Head fields stem + "p", "1", "2"
  std::string name;         // service: own words, then "Letter", "Pkg" or "Pak"
  std::string description;  // service_d
};

// Every service, in catalogue order: levels 0 to 5 of each market, a letter and a package
// service at each.
const std::vector<Service>& Catalogue();

// The catalogue's service of that slot; nullptr when there is none.
const Service* FindService(char market, int level, bool letter);

}  // namespace corvanta::sample
