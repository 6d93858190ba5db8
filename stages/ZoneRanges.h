#pragma once
#include <string>
#include <vector>

namespace corvanta {

// Fills zones (emptied first) with the zones of a zone-range text such as "2-8,22-28", each
// as Format("%3d"). Items are separated by commas: "lo-hi" gives lo to hi (nothing when hi is
// below lo, a bound that is no whole number counts as 0), a lone whole number gives that
// zone, anything else nothing. After each comma at most 255 characters are read, and the
// last item's upper bound from at most 10.
void ExpandZoneRanges(const std::string& text, std::vector<std::string>& zones);

}  // namespace corvanta
