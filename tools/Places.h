#pragma once
#include <string>
#include <vector>

namespace corvanta::sample {

struct Country {
  std::string code;  // as in Tail.ctry_code
  std::string name;
};

// A Canadian postal code or, with "***" in place of its last three characters, a whole
// forward sortation area.
struct CanadianPlace {
  std::string postal;  // six characters, no blank
  std::string town;
  std::string province;
  std::string slic;    // the sorting centre of the cost model
};

struct UsPlace {
  std::string zip;     // five digits
  std::string city;
  std::string state;
  std::string center;  // the cost model's destination centre
  std::string rrdd;    // two characters
};

const std::vector<Country>& Countries();
const std::vector<CanadianPlace>& CanadianPlaces();
const std::vector<UsPlace>& UsPlaces();

}  // namespace corvanta::sample
