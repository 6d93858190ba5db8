#include "InputFile.h"

#include "ExactFiles.h"
#include "Fields.h"
#include "support/Format.h"
#include "support/WholeNumber.h"

namespace corvanta::ot {
namespace {

bool ReadMarket(std::string_view text, Market& market) {
  if (text == "DOM") market = Market::Domestic;
  else if (text == "TB") market = Market::Transborder;
  else if (text == "WW") market = Market::Worldwide;
  else return false;
  return true;
}

// A number field of the line: an empty one is 0 (a shipment whose number the bid left blank
// costs nothing, and the bid's other lines keep theirs); anything else must be a number.
bool ReadNumber(std::string_view text, double& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  return ParseDecimal(text, value);
}

// "" and the shipment of one line, or what is wrong with it. `f` keeps the fields' room
// from line to line.
std::string ReadLine(std::string_view line, std::vector<std::string_view>& f, Shipment& s) {
  SplitCommas(line, f);
  if (f.size() != kInputFields) return Format("%d fields, %d expected", static_cast<int>(f.size()), kInputFields);
  if (!ReadNumber(f[41], s.pieces)) return "field 42 (pieces) is \"" + std::string(f[41]) + "\", not a number";
  if (!ReadNumber(f[45], s.weightPerPiece))
    return "field 46 (weight per piece) is \"" + std::string(f[45]) + "\", not a number";
  if (!ReadMarket(f[53], s.market)) return "field 54 (market kind) is \"" + std::string(f[53]) + "\", not DOM, TB or WW";
  if (f[55] != "LTR" && f[55] != "PKG") return "field 56 (kind) is \"" + std::string(f[55]) + "\", not LTR or PKG";
  s.letter = f[55] == "LTR";
  const std::string recNo(f[74]);
  if (!TryWholeNumber(recNo, s.misc1) || s.misc1 < 1 || recNo.find_first_not_of("0123456789") != std::string::npos)
    return "field 75 (record number) is \"" + recNo + "\", not a number of 1 or more";
  return "";
}

}  // namespace

std::string ReadInputFile(const std::string& path, std::vector<Shipment>& shipments) {
  std::string text;
  if (!ReadExactly(path, text)) return "cannot read the input file " + path;
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty() || lines[0] != kInputHeader)
    return Format("input file %s: the first line is not \"%s\"", path, kInputHeader);
  shipments.clear();
  shipments.reserve(lines.size() - 1);
  std::vector<std::string_view> fields;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    Shipment s;
    const std::string why = ReadLine(lines[i], fields, s);
    if (!why.empty()) return Format("input file %s line %d: %s", path, static_cast<int>(i + 1), why);
    shipments.push_back(s);
  }
  return "";
}

}  // namespace corvanta::ot
