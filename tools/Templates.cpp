#include "tools/Templates.h"

namespace corvanta::sample {

// The zones the rating stand-in's EasyZone gives with its sample data: 1-6 within Canada by
// distance, 7 to the US, 8 elsewhere, and 300 more for its letter service codes. Grouping
// files a zone up to 290 as "Multi"/"Single" and from 291 on as "Letters"/"Pak/Package".
const std::vector<ZoneBand>& ZoneBands() {
  static const std::vector<ZoneBand> bands = {
      {1, 8, {"Multi", "Single"}, "1-6 within Canada by distance, 7 to the US, 8 elsewhere"},
      {301, 308, {"Letters", "Pak/Package"}, "the same zones of the letter services"},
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
