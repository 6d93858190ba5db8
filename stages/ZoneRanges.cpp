/*
 * Expands a zone-range text by cutting off one comma-separated item per pass, in text order;
 * overlapping items give repeated zones.
 */
#include "stages/ZoneRanges.h"

#include "support/Format.h"
#include "support/WholeNumber.h"

namespace corvanta {

namespace {

constexpr std::size_t kRestRead = 255;
constexpr std::size_t kLastBoundRead = 10;

void AddRange(std::int32_t lo, std::int32_t hi, std::vector<std::string>& zones) {
  // The 64-bit counter lets the loop end even when hi is the largest 32-bit value. Bounds 2 and 4
  // give "  2", "  3", "  4".
  for (std::int64_t z = lo; z <= hi; ++z) zones.push_back(Format("%3d", z));
}

}  // namespace

void ExpandZoneRanges(const std::string& text, std::vector<std::string>& zones) {
  zones.clear();
  std::string rest = text;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const bool last = comma == std::string::npos;
    const std::string item = last ? rest : rest.substr(0, comma);
    // The first dash splits the item, so "-5" has an empty lower bound, read as 0, and gives 0 to
    // 5.
    const std::size_t dash = item.find('-');
    if (dash != std::string::npos) {
      const std::string upper = last ? item.substr(dash + 1, kLastBoundRead) : item.substr(dash + 1);
      AddRange(WholeNumberOr(item.substr(0, dash), 0), WholeNumberOr(upper, 0), zones);
    } else {
      // A lone zone; the range scan would read it together with the next item.
      std::int32_t zone = 0;
      if (TryWholeNumber(item, zone)) AddRange(zone, zone, zones);
    }
    if (last) break;
    rest = rest.substr(comma + 1, kRestRead);
  }
}

}  // namespace corvanta
