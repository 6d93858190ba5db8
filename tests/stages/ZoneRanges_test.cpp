#include <gtest/gtest.h>

#include "stages/ZoneRanges.h"

using namespace corvanta;

namespace {

struct ZoneCase {
  std::string text;
  std::vector<std::string> zones;
};

std::vector<std::string> Expand(const std::string& text) {
  std::vector<std::string> zones = {"stale"};
  ExpandZoneRanges(text, zones);
  return zones;
}

}  // namespace

TEST(ExpandZoneRanges, TextsGiveTheirZonesInThreeCharacterForm) {
  const std::vector<ZoneCase> cases = {
      {"2-4,10-11", {"  2", "  3", "  4", " 10", " 11"}},
      {"2-8", {"  2", "  3", "  4", "  5", "  6", "  7", "  8"}},
      {"7-7", {"  7"}},
      {"998-1001", {"998", "999", "1000", "1001"}},
      {"5-3", {}},                       // upper bound below the lower: nothing
      {"x-2", {"  0", "  1", "  2"}},    // a bound that is no whole number counts as 0
      {"2-y,4-5", {"  4", "  5"}},       // 2 to 0 gives nothing
      {"", {}},
      {"none", {}},
      {"5,7-8", {"  5", "  7", "  8"}},  // a lone zone is that zone, not zone 0
      {"7-8,5", {"  7", "  8", "  5"}},  // also as the last item
      {"1-2,,3-3", {"  1", "  2", "  3"}},
      {"1-2, 4-4", {"  1", "  2", "  4"}},
  };
  for (const ZoneCase& c : cases) EXPECT_EQ(Expand(c.text), c.zones) << '"' << c.text << '"';
}

TEST(ExpandZoneRanges, ReadsAtMost255CharactersAfterACommaAnd10ForTheLastBound) {
  // The 4 of the second range's bound lies beyond the 255 characters read after the comma.
  const std::string padded = "1-1," + std::string(252, ' ') + "2-34";
  EXPECT_EQ(Expand(padded), (std::vector<std::string>{"  1", "  2", "  3"}));
  // The last upper bound is read from 10 characters: "0000000003" is 3, the "9" is not read.
  EXPECT_EQ(Expand("1-00000000039"), (std::vector<std::string>{"  1", "  2", "  3"}));
}
