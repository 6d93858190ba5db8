#pragma once
#include <string>
#include <vector>

// The expansion's selection tables of one bid and the walk that decides which copies a
// received shipment row gets. No table access here: the stage fills the tables from Services
// and Tail and appends the rows the walk gives.

namespace corvanta {

// Kind codes of a slot.
inline constexpr int kSlotNone = 0;
inline constexpr int kSlotLetter = 1;
inline constexpr int kSlotPackage = 10;
// Market indexes 0 to 2 (D, S, I) and levels 0 to 5 take part in the expansion.
inline constexpr int kSlotMarkets = 3;
inline constexpr int kSlotLevels = 6;

// The tables of one bid, indexed by kind (KindIndex), market index and level.
struct TLevelTables {
  // 0: free; 1: selected by the bid; -1: not selected but present among the received rows.
  int LevelSelection[2][kSlotMarkets][kSlotLevels] = {};
  // The service code at that slot; -1: no service there.
  int LevelCode[2][kSlotMarkets][kSlotLevels];
  // The service's name part before its service word, for both kinds.
  std::string LevelName[kSlotMarkets][kSlotLevels];
  // The market has a selected package level and no selected letter level.
  bool PackageOnly[kSlotMarkets] = {};

  TLevelTables();
  static int KindIndex(int kind) { return kind == kSlotLetter ? 0 : 1; }
  // Sets PackageOnly from the selections.
  void FindPackageOnlyMarkets();
};

// The source row as the walk needs it.
struct TSourceRow {
  int market;           // index 0 to 2
  int level;            // 0 to 5
  int kind;             // kSlotLetter or kSlotPackage
  bool multiOnly;       // Head's mult_only
  int pieces;           // tot_pcs
  int code;             // svc_code
  std::string svcDesc;  // svc_desc
};

// One row to generate from the source row.
struct TGeneratedRow {
  int level;
  int code;
  std::string desc;  // svc_desc
  bool letter;
  bool switched;     // a letter copy of a package row: one piece of weight 1
};

// True when the row stands at a level the bid selected and is not a one-piece ground row
// (codes 20 and 68) of a bid that is not multi-piece only: only such rows are expanded.
bool IsExpandedSource(const TLevelTables& tables, const TSourceRow& row);

// The rows to generate from an expanded source row, in the order of the walk; `rows` is
// cleared first.
void WalkLevels(const TLevelTables& tables, const TSourceRow& row, std::vector<TGeneratedRow>& rows);

}  // namespace corvanta
