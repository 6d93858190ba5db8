#pragma once
#include <cstdint>
#include <string>

namespace corvanta {

// The cost-model input line and command file, built as pure functions so that the stage
// only reads tables and writes files.

inline constexpr int kCostLineFields = 84;

// SetLineField's rule on a line: an empty line becomes 84 empty fields (83 commas); the
// value goes at the end of field n (before its closing comma), so field 84 and fields
// beyond the line's commas cannot be set. The line has no quoting, so commas, CR and LF in
// the value become blanks: a town such as "Washington, DC" stays one field.
void InsertLineField(std::string& line, std::int32_t field, const std::string& value);

// What the bid gives every line of one run.
struct TCostLineOrigin {
  std::string Slic;      // Postal's slic of Head's postal code ("" when not found)
  std::string Postal;    // Head's postal
  std::string Town;      // Postal's town ("" when not found)
  std::string AvgCube;   // Head's avg_cube, text
  double FifthVolume = 0;  // a fifth of the bid volume
};

// What one Tail row gives its line; the destination values are "" until a look-up fills them.
struct TCostLineRow {
  std::string Market;      // market, text
  std::string CtryCode;    // ctry_code, text
  std::string Postal;      // postal, text
  std::string TotPcsText;  // tot_pcs, text
  double TotPcs = 0;       // tot_pcs, floating
  std::int32_t TotPcsInt = 0;  // tot_pcs, integer
  double TotWgt = 0;       // tot_wgt, floating
  bool Letter = false;
  std::int32_t SvcCode = 0;
  std::string TotCharge;   // tot_charge, text
  std::int32_t RecNo = 0;  // the row's record number
  std::string DestSlic, DestTown, Rrdd;
};

// The market kind of a market text: "DOM" for a first character D, "TB" for S, else "WW"
// (case-sensitive; an empty text is "WW").
std::string CostMarketKind(const std::string& market);
// The service group of a service code: HLM, VAB, 7KT, QIM, BOK, PAV, NOLT or "".
std::string CostServiceGroup(std::int32_t svcCode);
// The last `width` characters of the value after `width` zeros ("00000" + slic).
std::string ZeroPadded(const std::string& value, std::size_t width);

// Appends the fields of one row's input line to `line` (empty at the call) in ascending
// field order, in one pass: the line InsertLineField would make of them.
void BuildCostLine(std::string& line, const TCostLineOrigin& origin, const TCostLineRow& row);

// The command file's one line (without its CR LF): 27 fields naming the input file
// (costOutFolder + "Vrin1.txt"), the three models, the output folder (costOutFolder without
// its trailing '/') and the two output tables bid + "COST" and bid + "IMP". The program opens
// these paths exactly as given: costOutFolder is the folder as it is named on disk.
std::string CostCommandLine(const std::string& costOutFolder, std::int32_t historical,
                            std::int32_t marginal, std::int32_t future, const std::string& bid);

}  // namespace corvanta
