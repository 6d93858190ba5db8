#include "stages/ExpansionWalk.h"

#include "rater/RaterCore.h"

namespace corvanta {

namespace {

// The ground services whose one-piece rows are not expanded unless the bid is multi-piece only.
constexpr int kGroundPackageCode = 20;
constexpr int kGroundLetterCode = 68;
constexpr int kLastLevel = kSlotLevels - 1;
constexpr const char* kLetterBase = "Letter";
constexpr const char* kPackageBase = "Pkg";

// A generated row's svc_desc: the level's name part, followed by base when it ends in a blank.
std::string GeneratedDesc(const std::string& name, const std::string& base) {
  if (!name.empty() && name.back() == ' ') return name + base;
  return name;
}

}  // namespace

TLevelTables::TLevelTables() {
  for (auto& kind : LevelCode)
    for (auto& market : kind)
      for (int& code : market) code = -1;
}

void TLevelTables::FindPackageOnlyMarkets() {
  const int letters = KindIndex(kSlotLetter);
  const int packages = KindIndex(kSlotPackage);
  for (int m = 0; m < kSlotMarkets; ++m) {
    bool package = false;
    bool letter = false;
    for (int l = 0; l < kSlotLevels; ++l) {
      package = package || LevelSelection[packages][m][l] == 1;
      letter = letter || LevelSelection[letters][m][l] == 1;
    }
    PackageOnly[m] = package && !letter;
  }
}

bool IsExpandedSource(const TLevelTables& tables, const TSourceRow& row) {
  int w = tables.LevelSelection[TLevelTables::KindIndex(row.kind)][row.market][row.level];
  if (w == 1 && !row.multiOnly && row.pieces == 1 && (row.code == kGroundPackageCode || row.code == kGroundLetterCode))
    w = 0;
  return w == 1;
}

void WalkLevels(const TLevelTables& tables, const TSourceRow& row, std::vector<TGeneratedRow>& rows) {
  rows.clear();
  const int m = row.market;
  int l = row.level;
  // The working tables: those of the row's kind, until a package-only market switches to letters.
  const int* selection = tables.LevelSelection[TLevelTables::KindIndex(row.kind)][m];
  const int* code = tables.LevelCode[TLevelTables::KindIndex(row.kind)][m];
  bool isLetter = row.kind == kSlotLetter;

  std::string base = TRaterCore::SplitServiceName(row.svcDesc, false);
  if (base.empty()) base = isLetter ? kLetterBase : kPackageBase;

  // Rows at the lowest selected level fill from level 0; rows at a higher one from their own.
  bool lowerSelected = false;
  for (int k = 0; k < l; ++k) lowerSelected = lowerSelected || selection[k] == 1;
  int j = lowerSelected ? l : 0;

  bool canSwitch = j == 0 && !isLetter && tables.PackageOnly[m];
  bool switched = false;

  for (;;) {
    // Past level 5, or at another selected level: switch to letters once, else the walk ends.
    if (j > kLastLevel || (j != l && selection[j] == 1)) {
      if (!canSwitch) break;
      selection = tables.LevelSelection[TLevelTables::KindIndex(kSlotLetter)][m];
      code = tables.LevelCode[TLevelTables::KindIndex(kSlotLetter)][m];
      base = kLetterBase;
      isLetter = true;
      j = 0;
      l = -1;
      switched = true;
      canSwitch = false;
    }
    if (j != l) {
      // A present level (-1) ends the walk; a free level gets a row when it has a service.
      if (selection[j] != 0) break;
      if (code[j] >= 0) rows.push_back({j, code[j], GeneratedDesc(tables.LevelName[m][j], base), isLetter, switched});
    }
    ++j;
  }
}

}  // namespace corvanta
