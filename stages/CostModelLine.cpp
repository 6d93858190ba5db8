#include "stages/CostModelLine.h"

#include <algorithm>

#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "stages/FixedText.h"
#include "support/Format.h"

namespace corvanta {
namespace {

// Without leading and trailing blanks and control characters.
std::string Trimmed(const std::string& s) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  const auto first = std::find_if_not(s.begin(), s.end(), blank);
  const auto last = std::find_if_not(s.rbegin(), s.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}

}  // namespace

void InsertLineField(std::string& line, std::int32_t field, const std::string& value) {
  if (line.empty()) line.assign(kCostLineFields - 1, ',');
  if (field < 1) return;
  std::size_t at = std::string::npos;
  for (std::int32_t seen = 0; seen < field; ++seen) {
    at = line.find(',', at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return;
  }
  std::string clean = value;
  std::replace_if(clean.begin(), clean.end(), [](char c) { return c == ',' || c == '\r' || c == '\n'; }, ' ');
  line.insert(at, clean);
}

std::string CostMarketKind(const std::string& market) {
  if (!market.empty() && market[0] == 'D') return "DOM";
  if (!market.empty() && market[0] == 'S') return "TB";
  return "WW";
}

std::string CostServiceGroup(std::int32_t svcCode) {
  switch (svcCode) {
    case 4: case 13: return "HLM";
    case 8: return "VAB";
    case 12: return "7KT";
    case 14: case 15: case 66: return "QIM";
    case 17: case 67: return "BOK";
    case 20: case 68: return "PAV";
    case 54: return "NOLT";
    default: return "";
  }
}

std::string ZeroPadded(const std::string& value, std::size_t width) {
  const std::string padded = std::string(width, '0') + value;
  return padded.substr(padded.size() - width);
}

void BuildCostLine(std::string& line, const TCostLineOrigin& origin, const TCostLineRow& row) {
  const std::string kind = CostMarketKind(row.Market);
  const std::string group = CostServiceGroup(row.SvcCode);
  const std::string country = kind == "DOM" ? "CA" : kind == "TB" ? "US" : row.CtryCode == "CN" ? "C3" : row.CtryCode;
  const std::int32_t pieces = row.TotPcsInt < 1 ? 1 : row.TotPcsInt;
  auto set = [&line](std::int32_t field, const std::string& value) { InsertLineField(line, field, value); };
  set(14, "3");
  set(15, "CA");
  set(16, ZeroPadded(origin.Slic, 5));
  set(17, origin.Postal);
  set(18, origin.Town);
  set(20, "0");
  set(22, FixedText(std::max(row.TotPcs, origin.FifthVolume), 0));
  set(23, "1");
  set(24, "0");
  set(35, kind == "WW" ? "1" : "3");
  set(36, country);
  set(37, ZeroPadded(row.DestSlic, 5));
  set(38, row.Postal);
  set(39, row.DestTown);
  set(40, ZeroPadded(Trimmed(row.Rrdd), 2));
  set(41, "1");
  set(42, row.TotPcsText);
  set(43, kind == "TB" ? "1" : "2");
  set(44, kind == "TB" ? "2.3" : row.TotPcsText);
  set(45, "2");
  set(46, FixedText(row.TotWgt / pieces, 3));
  set(47, row.Letter ? "0.00114" : origin.AvgCube);
  set(48, "3");
  set(49, "CAD");
  set(50, row.TotCharge);
  set(51, row.TotCharge);
  set(52, "1");
  set(54, kind);
  set(55, group);
  set(56, row.Letter ? "LTR" : "PKG");
  if (kind == "WW" && (group == "HLM" || group == "QIM") && !row.Letter) set(57, "NDOC");
  set(58, "2");
  set(62, "1");
  set(67, "P/P");
  set(75, Format("%d", row.RecNo));
}

std::string CostCommandLine(const std::string& costOutFolder, std::int32_t historical,
                            std::int32_t marginal, std::int32_t future, const std::string& bid) {
  using namespace bidtables;
  return ",," + costOutFolder + kCostInput + ",T,T,T,F,," +
         Format("%d,%d,%d", historical, marginal, future) + ",D,P,CAD,,T," +
         TRaterCore::StripTrailingBackslash(costOutFolder) + ",T,F,F,F,T," + BidFile("", bid, kCost) + ",,,," +
         BidFile("", bid, kImp);
}

}  // namespace corvanta
