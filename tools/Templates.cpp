#include "tools/Templates.h"

namespace corvanta::sample {

// Grouping files zones up to 290 as "Multi"/"Single" and from 291 on as
// "Letters"/"Pak/Package", so ground zones lie below 291 and express zones above.
const std::vector<ZoneBand>& ZoneBands() {
  static const std::vector<ZoneBand> bands = {
      {1, 8, {"Multi", "Single"}, "ground, within Canada"},
      {101, 108, {"Multi", "Single"}, "ground, to the United States"},
      {201, 208, {"Multi", "Single"}, "ground, to other countries"},
      {301, 308, {"Letters", "Pak/Package"}, "express, within Canada"},
      {401, 408, {"Letters", "Pak/Package"}, "express, to the United States"},
      {501, 508, {"Letters", "Pak/Package"}, "express, to other countries"},
  };
  return bands;
}

Table ResultsTable() {
  TableDef def{"Results",
               {{"Service", 'C', 40}, {"svc_code", 'C', 4}, {"letter", 'L', 1},
                {"market", 'C', 1}, {"prod", 'C', 3}},
               {}};
  // The eleven cost components (sums, then per piece), the pieces, and their total.
  for (const char* name : {"pickup", "l_sort", "c_sort", "gr_feed", "ramp", "airfd", "brkge",
                           "pd", "dl", "nop", "gs"})
    def.fields.push_back({name, 'N', 16, 5});
  def.fields.push_back({"volume", 'N', 12, 2});
  def.fields.push_back({"expense", 'N', 16, 5});
  return {def, {}};
}

Table ShipmentDataTable() {
  Table t{{"ShipmentData",
           {{"Zone", 'N', 4},
            {"Type", 'C', 12},
            {"tot_ship", 'N', 10},
            {"tot_pcs", 'N', 12, 2},
            {"tot_crate", 'N', 14, 2},
            {"tot_zovrat", 'N', 14, 2},
            {"tot_wgt", 'N', 14, 2},
            {"wgt_p_ship", 'N', 12, 3},
            {"tot_1lbrat", 'N', 14, 2}},
           {}},
          {}};
  for (const ZoneBand& band : ZoneBands())
    for (int zone = band.first; zone <= band.last; ++zone)
      for (const std::string& type : band.types)
        t.rows.push_back({std::to_string(zone), type, "0", "0", "0", "0", "0", "0", "0"});
  return t;
}

}  // namespace corvanta::sample
