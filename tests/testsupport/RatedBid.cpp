/*
 * Builds the Head and Tail tables of a rated bid in memory and writes both through one session.
 * Row values are matched to fields by position, so a field added to a list needs its value at the
 * same place in the row. The checks are not fatal: when Head cannot be written, Tail is still
 * tried.
 */
#include "testsupport/RatedBid.h"

#include <gtest/gtest.h>

#include "support/Format.h"
#include "tools/TableWriter.h"

namespace corvanta::test {

void WriteRatedBid(const std::string& folder, const std::string& bid, const RatedHead& head,
                   const std::vector<RatedShipment>& shipments, int piecesDecimals) {
  using sample::Flag;
  sample::Table h{{bid + "Head", {{"postal", 'C', 7}, {"mult_only", 'L', 1}, {"avg_cube", 'N', 9, 5}}, {}}, {}};
  sample::Row headRow = {head.postal, Flag(head.multOnly), FormatFixed(head.avgCube, 5)};
  // Each volume widens the single Head row by two columns: stem "ab" with 120 and 80 adds ab1 =
  // 120 and ab2 = 80.
  for (const RatedHead::Volume& v : head.volumes) {
    h.def.fields.push_back({v.stem + "1", 'N', 9});
    h.def.fields.push_back({v.stem + "2", 'N', 9});
    headRow.push_back(std::to_string(v.volume1));
    headRow.push_back(std::to_string(v.volume2));
  }
  h.rows.push_back(headRow);

  // piecesDecimals sets both the declared decimals of tot_pcs and the text given for it, so 1
  // piece is "1" with 0 and "1.0" with 1.
  sample::Table t{{bid + "Tail",
                   {{"market", 'C', 1}, {"letter", 'L', 1}, {"svc_code", 'N', 3}, {"tot_pcs", 'N', 8, piecesDecimals},
                    {"tot_wgt", 'N', 10, 2}, {"postal", 'C', 10}, {"ctry_code", 'C', 2}, {"addcharge", 'N', 12, 2},
                    {"tot_charge", 'N', 12, 2}, {"zone", 'N', 4}, {"tot_crate", 'N', 12, 2}},
                   {}},
                  {}};
  t.rows.reserve(shipments.size());
  for (const RatedShipment& s : shipments)
    t.rows.push_back({s.market, Flag(s.letter), std::to_string(s.svcCode), FormatFixed(s.pieces, piecesDecimals),
                      FormatFixed(s.weight, 2), s.postal, s.country, FormatFixed(s.addcharge, 2),
                      FormatFixed(s.charge, 2), std::to_string(s.zone), FormatFixed(s.crate, 2)});

  sample::Session session;
  std::string error;
  EXPECT_TRUE(sample::WriteTable(session, folder, h, error)) << error;
  EXPECT_TRUE(sample::WriteTable(session, folder, t, error)) << error;
}

}  // namespace corvanta::test
