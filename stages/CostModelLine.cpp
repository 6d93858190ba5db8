/*
 * Builds the comma-separated input line of one row, and the command line that names the files of a
 * run. BuildCostLine first turns market and service code into the codes that steer later fields,
 * then feeds its values to a TLineWriter, which knows the field at the line's end and only moves
 * forward. InsertLineField instead searches an existing line for its commas, so its fields may
 * come in any order.
 */
#include "stages/CostModelLine.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "stages/FixedText.h"
#include "support/Format.h"

namespace corvanta {
void InsertLineField(std::string& line, std::int32_t field, const std::string& value) {
  if (line.empty()) line.assign(kCostLineFields - 1, ',');
  if (field < 1) return;
  std::size_t at = std::string::npos;
  // Stops at the comma that closes the field: for field 3 of ",,,," that is index 2, and "X" gives
  // ",,X,,". A second value for the same field lands after the first.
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
  // With width 5, "123" becomes "00000123" and its last five characters give "00123"; a longer
  // "1234567" is cut to "34567".
  const std::string padded = std::string(width, '0') + value;
  return padded.substr(padded.size() - width);
}

namespace {

// InsertLineField on a line that starts empty, with fields given in ascending order: each
// value is appended where its field ends, and the commas of the fields between are written
// once, so a line is built in one pass.
class TLineWriter {
 public:
  explicit TLineWriter(std::string& line) : line_(line) { line_.reserve(kLineReserve); }

  void Set(std::int32_t field, std::string_view value) {
    Reach(field);
    const std::size_t at = line_.size();
    line_.append(value);
    // Only the new part is cleaned, since the commas before it are separators.
    for (std::size_t i = at; i < line_.size(); ++i)
      if (line_[i] == ',' || line_[i] == '\r' || line_[i] == '\n') line_[i] = ' ';
  }
  // The last `width` characters of the value after `width` zeros, as ZeroPadded gives them.
  void SetZeroPadded(std::int32_t field, std::string_view value, std::size_t width) {
    if (value.size() >= width) return Set(field, value.substr(value.size() - width));
    Reach(field);
    // Set then finds the field already reached, so the value follows the zeros; an empty value at
    // width 5 leaves "00000".
    line_.append(width - value.size(), '0');
    Set(field, value);
  }
  // The commas of the fields after the last one set, up to the line's 84th field.
  void Finish() { Reach(kCostLineFields); }

 private:
  static constexpr std::size_t kLineReserve = 320;
  // Going from field 18 to 20 adds two commas. For the current or an earlier field nothing is
  // added, so a value given out of order would join the field at the line's end.
  void Reach(std::int32_t field) {
    if (field > field_) {
      line_.append(static_cast<std::size_t>(field - field_), ',');
      field_ = field;
    }
  }
  std::string& line_;
  std::int32_t field_ = 1;  // the field the line's end lies in
};

std::string_view TrimmedView(std::string_view s) {
  // Compared unsigned, so that bytes from 0x80 up are not taken for blanks where char is signed.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

void BuildCostLine(std::string& line, const TCostLineOrigin& origin, const TCostLineRow& row) {
  const std::string kind = CostMarketKind(row.Market);
  const std::string group = CostServiceGroup(row.SvcCode);
  const bool dom = kind == "DOM", tb = kind == "TB", ww = kind == "WW";
  const std::string_view country = dom  ? std::string_view("CA")
                                   : tb ? std::string_view("US")
                                        : row.CtryCode == "CN" ? std::string_view("C3") : std::string_view(row.CtryCode);
  // Fewer than one piece counts as one, which keeps field 46 from dividing by zero: a weight of
  // 12.5 with 0 pieces gives 12.5.
  const std::int32_t pieces = row.TotPcsInt < 1 ? 1 : row.TotPcsInt;
  char recNo[16];
  const auto recNoEnd = std::to_chars(recNo, recNo + sizeof recNo, row.RecNo).ptr;
  TLineWriter w(line);
  w.Set(14, "3");
  w.Set(15, "CA");
  w.SetZeroPadded(16, origin.Slic, 5);
  w.Set(17, origin.Postal);
  w.Set(18, origin.Town);
  w.Set(20, "0");
  w.Set(22, FixedText(std::max(row.TotPcs, origin.FifthVolume), 0));
  w.Set(23, "1");
  w.Set(24, "0");
  w.Set(35, ww ? "1" : "3");
  w.Set(36, country);
  w.SetZeroPadded(37, row.DestSlic, 5);
  w.Set(38, row.Postal);
  w.Set(39, row.DestTown);
  w.SetZeroPadded(40, TrimmedView(row.Rrdd), 2);
  w.Set(41, "1");
  w.Set(42, row.TotPcsText);
  w.Set(43, tb ? "1" : "2");
  w.Set(44, tb ? std::string_view("2.3") : std::string_view(row.TotPcsText));
  w.Set(45, "2");
  w.Set(46, FixedText(row.TotWgt / pieces, 3));
  w.Set(47, row.Letter ? std::string_view("0.00114") : std::string_view(origin.AvgCube));
  w.Set(48, "3");
  w.Set(49, "CAD");
  w.Set(50, row.TotCharge);
  w.Set(51, row.TotCharge);
  w.Set(52, "1");
  w.Set(54, kind);
  w.Set(55, group);
  w.Set(56, row.Letter ? "LTR" : "PKG");
  if (ww && (group == "HLM" || group == "QIM") && !row.Letter) w.Set(57, "NDOC");
  w.Set(58, "2");
  w.Set(62, "1");
  w.Set(67, "P/P");
  // to_chars writes no closing zero, so the length comes from its end pointer; 16 characters hold
  // any 32-bit number with its sign.
  w.Set(75, std::string_view(recNo, static_cast<std::size_t>(recNoEnd - recNo)));
  w.Finish();
}

std::string CostCommandLine(const std::string& costOutFolder, std::int32_t historical,
                            std::int32_t marginal, std::int32_t future, const std::string& bid) {
  using namespace bidtables;
  // The folder runs straight into the file name, so it must come with its trailing separator,
  // which is stripped only where the folder stands alone.
  return ",," + costOutFolder + kCostInput + ",T,T,T,F,," +
         Format("%d,%d,%d", historical, marginal, future) + ",D,P,CAD,,T," +
         TRaterCore::StripTrailingBackslash(costOutFolder) + ",T,F,F,F,T," + BidFile("", bid, kCost) + ",,,," +
         BidFile("", bid, kImp);
}

}  // namespace corvanta
