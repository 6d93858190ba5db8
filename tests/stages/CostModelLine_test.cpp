/*
 * Checks how one comma-separated input line for the cost model is put together: values set into
 * numbered fields, numbers rounded to text, and the market, service-group and zero-padding helpers
 * that choose the values. InsertLineField is tested by itself first and then serves, through
 * LineByInserts, as the reference that BuildCostLine's single pass has to equal. Field numbers
 * count from 1 while the split result counts from 0, so field 16 is read back as Fields(line)[15].
 * The command line has a layout of its own, with 27 fields instead of 84, and is compared whole.
 */
#include "stages/CostModelLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "stages/FixedText.h"
#include "testsupport/CostModelFixture.h"

namespace corvanta {
namespace {

std::vector<std::string> Fields(const std::string& line) { return test::CommaFields(line); }

TEST(InsertLineField, AnEmptyLineBecomes84FieldsAndTheValueEndsItsField) {
  std::string line;
  InsertLineField(line, 3, "x");
  // Two commas before the x and 81 after it make the 83 separators of 84 fields.
  EXPECT_EQ(line, ",,x" + std::string(81, ','));
  InsertLineField(line, 3, "yz");
  InsertLineField(line, 1, "a");
  EXPECT_EQ(Fields(line).size(), 84u);
  EXPECT_EQ(Fields(line)[0], "a");
  EXPECT_EQ(Fields(line)[2], "xyz") << "a second value goes after what the field holds";
  InsertLineField(line, 83, "last");
  EXPECT_EQ(Fields(line)[82], "last");
}

TEST(InsertLineField, FieldsWithoutAClosingCommaAreLeftAlone) {
  // Field 84 is the last and has no comma after it, and the others lie outside the line. The value
  // is dropped in each case, yet the empty line is still laid out to its 83 commas.
  for (std::int32_t field : {84, 85, 0, -1}) {
    std::string line;
    InsertLineField(line, field, "v");
    EXPECT_EQ(line, std::string(83, ',')) << field;
  }
  // Only an empty line is laid out to 84 fields. This one keeps its single comma, so field 2 is
  // its last and takes nothing.
  std::string shortLine = "a,b";
  InsertLineField(shortLine, 2, "v");
  EXPECT_EQ(shortLine, "a,b");
}

TEST(InsertLineField, CommasAndLineEndsInAValueBecomeBlanks) {
  std::string line;
  // Each comma, CR or LF becomes one blank of its own, so ", " turns into two blanks. A comma left
  // in a value would shift every field after it by one.
  InsertLineField(line, 39, "Washington, DC");
  InsertLineField(line, 40, "a\r\nb");
  const auto f = Fields(line);
  ASSERT_EQ(f.size(), 84u);
  EXPECT_EQ(f[38], "Washington  DC");
  EXPECT_EQ(f[39], "a  b");
}

// The line as the stage built it field by field; BuildCostLine makes it in one pass.
std::string LineByInserts(const TCostLineOrigin& o, const TCostLineRow& r) {
  const std::string kind = CostMarketKind(r.Market);
  const std::string group = CostServiceGroup(r.SvcCode);
  // Only a WW row uses its own country code, with CN written as C3; DOM and TB rows have theirs
  // fixed.
  const std::string country = kind == "DOM" ? "CA" : kind == "TB" ? "US" : r.CtryCode == "CN" ? "C3" : r.CtryCode;
  std::string trimmedRrdd = r.Rrdd;
  // For an empty or all-blank value find_first_not_of gives npos and everything is erased; the
  // next line then erases from npos + 1, which is 0, and the value stays empty.
  trimmedRrdd.erase(0, trimmedRrdd.find_first_not_of(' '));
  trimmedRrdd.erase(trimmedRrdd.find_last_not_of(' ') + 1);
  std::string line;
  // Fields not listed stay empty. Field 22 takes the larger of the row's pieces and the origin's
  // fifth volume: 3 against 42 gives "42" for the dom row. Field 46 is the weight per piece, 12.5
  // / 3 = "4.167", and its divisor is at least 1 so that the ww row with 0 pieces gives "7.000".
  const std::pair<int, std::string> fields[] = {
      {14, "3"}, {15, "CA"}, {16, ZeroPadded(o.Slic, 5)}, {17, o.Postal}, {18, o.Town}, {20, "0"},
      {22, FixedText(std::max(r.TotPcs, o.FifthVolume), 0)}, {23, "1"}, {24, "0"}, {35, kind == "WW" ? "1" : "3"},
      {36, country}, {37, ZeroPadded(r.DestSlic, 5)}, {38, r.Postal}, {39, r.DestTown}, {40, ZeroPadded(trimmedRrdd, 2)},
      {41, "1"}, {42, r.TotPcsText}, {43, kind == "TB" ? "1" : "2"}, {44, kind == "TB" ? "2.3" : r.TotPcsText},
      {45, "2"}, {46, FixedText(r.TotWgt / std::max(r.TotPcsInt, 1), 3)}, {47, r.Letter ? "0.00114" : o.AvgCube},
      {48, "3"}, {49, "CAD"}, {50, r.TotCharge}, {51, r.TotCharge}, {52, "1"}, {54, kind}, {55, group},
      {56, r.Letter ? "LTR" : "PKG"}, {57, kind == "WW" && (group == "HLM" || group == "QIM") && !r.Letter ? "NDOC" : ""},
      {58, "2"}, {62, "1"}, {67, "P/P"}, {75, std::to_string(r.RecNo)}};
  for (const auto& [field, value] : fields) InsertLineField(line, field, value);
  return line;
}

TEST(CostModelLine, BuildCostLineMakesTheLineOfItsFieldInserts) {
  TCostLineOrigin origin{"1234567", "K1P 1J1", "Ottawa, ON", "0.25", 42};
  TCostLineRow dom{"D", "CA", "R3B1B9", "3", 3, 3, 12.5, false, 67, "25.50", 1, "R3B", "Winnipeg", ""};
  TCostLineRow tb{"S", "US", "10007-1234", "1", 1, 1, 0.2, true, 72, "9.00", 22, "", "New York,\r\nNY", " 7 "};
  TCostLineRow ww{"I", "CN", "", "0", 0, 0, 7, false, 13, "60.00", 55584, "", "", ""};
  TCostLineRow wwLetter{"", "GB", "", "2", 2, 2, 0.1, true, 14, "", 7, "12345678", "", "123"};
  // Between them the rows take both sides of the choices above: all three market kinds, letter and
  // package, CN and another country, zero pieces, and values to be padded, cut or trimmed (" 7 "
  // becomes "07", "12345678" becomes "45678").
  for (const TCostLineRow& row : {dom, tb, ww, wwLetter}) {
    std::string line;
    BuildCostLine(line, origin, row);
    EXPECT_EQ(line, LineByInserts(origin, row)) << row.Market << row.RecNo;
    EXPECT_EQ(Fields(line).size(), 84u);
  }
  origin.Slic = "";
  std::string line;
  BuildCostLine(line, origin, dom);
  EXPECT_EQ(Fields(line)[15], "00000");
  EXPECT_EQ(Fields(line)[17], "Ottawa  ON");
}

TEST(FixedText, RoundsDecimalDigitsHalfAwayFromZeroWithinEightSignificantDigits) {
  struct Case { double value; int decimals; const char* text; };
  // Digits past the eighth significant one are lost before the decimals are filled up, so
  // 123456.789 gives 123456.790. A negative value that rounds to zero loses its sign, and a carry
  // may lengthen the number, as 99.96 to 100.0.
  const Case cases[] = {
      {2.5, 3, "2.500"},        {0.0625, 3, "0.063"},   {1.0005, 3, "1.000"},
      {12345.6789, 3, "12345.679"}, {123456.789, 3, "123456.790"}, {0.0004, 3, "0.000"},
      {0.0006, 3, "0.001"},     {-1.25, 1, "-1.3"},     {-0.0001, 3, "0.000"},
      {12, 0, "12"},            {10.2, 0, "10"},        {2.5, 0, "3"},
      {0.4, 0, "0"},            {0.6, 0, "1"},          {99.96, 1, "100.0"},
      {123456789, 0, "123456790"}, {0, 0, "0"},         {-2, 0, "-2"},
  };
  for (const Case& c : cases) EXPECT_EQ(FixedText(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST(CostModelLine, MarketKindsAndServiceGroups) {
  EXPECT_EQ(CostMarketKind("D"), "DOM");
  EXPECT_EQ(CostMarketKind("Sx"), "TB");
  // Only the first character counts, and it must be a capital D or S; a leading blank or a small
  // letter falls to WW like an empty market.
  for (const char* market : {"", "I", "d", "s", " D"}) EXPECT_EQ(CostMarketKind(market), "WW") << market;
  const std::pair<int, const char*> groups[] = {{4, "HLM"}, {13, "HLM"}, {8, "VAB"}, {12, "7KT"}, {14, "QIM"},
                                                {15, "QIM"}, {66, "QIM"}, {17, "BOK"}, {67, "BOK"}, {20, "PAV"},
                                                {68, "PAV"}, {54, "NOLT"}, {1, ""}, {0, ""}, {-4, ""}};
  for (const auto& [code, group] : groups) EXPECT_EQ(CostServiceGroup(code), group) << code;
  EXPECT_EQ(ZeroPadded("ABC", 5), "00ABC");
  // A text longer than the width loses its leading characters, not its last ones.
  EXPECT_EQ(ZeroPadded("1234567", 5), "34567");
  EXPECT_EQ(ZeroPadded("", 2), "00");
}

TEST(CostModelLine, CommandLineHas27FieldsInTheirPlaces) {
  const std::string line = CostCommandLine("/p/OTOut/", 15341, 15347, 15345, "b1");
  // The folder appears twice, with its closing slash before Vrin1.txt and without it as field 17.
  // The three numbers fill fields 9 to 11 in the order they are passed.
  EXPECT_EQ(line, ",,/p/OTOut/Vrin1.txt,T,T,T,F,,15341,15347,15345,D,P,CAD,,T,/p/OTOut,T,F,F,F,T,b1COST,,,,b1IMP");
  EXPECT_EQ(Fields(line).size(), 27u);
}

}  // namespace
}  // namespace corvanta
