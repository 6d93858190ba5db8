/*
 * Builds the service, Head and Tail tables of a bid from short test descriptions, writes them to a
 * folder, and turns a written Tail back into text lines for comparison. The builders only fill
 * sample::Table values in memory, so a test can alter a table before WriteTables puts it on disk.
 * Rows are positional: an optional column must be added to the field list and to the rows under
 * the same condition.
 */
#include "testsupport/StageBid.h"

#include <gtest/gtest.h>

#include "stages/BidTables.h"
#include "support/Format.h"
#include "support/OpenedTable.h"
#include "support/Util.h"

namespace corvanta::test {

using namespace bidtables;
using sample::Flag;

sample::Table ServicesTable(const std::vector<Svc>& services) {
  sample::Table t{{services::kTable,
                   {{services::dbf_field, 'C', 10},
                    {services::service, 'C', 40},
                    {services::market, 'C', 1},
                    {services::svc_level, 'N', 2},
                    {services::letter, 'L', 1},
                    {services::svc_code, 'N', 3},
                    {services::service_d, 'C', 40}},
                   {}},
                  {}};
  // The name goes in twice, as service and as service_d.
  for (const Svc& s : services)
    t.rows.push_back({s.stem, s.name, std::string(1, s.market), std::to_string(s.level), Flag(s.letter),
                      std::to_string(s.code), s.name});
  return t;
}

sample::Table HeadTable(const std::string& bid, const std::vector<Svc>& services, const HeadSpec& spec) {
  // The inner braces give the table one empty row, which add needs as rows[0]. Each add call then
  // appends a field and its value together, so the two stay aligned when an optional field is left
  // out.
  sample::Table t{{bid + kHead, {}, {}}, {{}}};
  auto add = [&](const std::string& name, char type, int len, int dec, const std::string& value) {
    t.def.fields.push_back({name, type, len, dec});
    t.rows[0].push_back(value);
  };
  add(head::local_bid, 'C', 20, 0, bid);
  add(head::postal, 'C', 7, 0, spec.postal);
  if (spec.hasPortfBid) add(head::portf_bid, 'L', 1, 0, Flag(spec.portfBid));
  add(head::mult_only, 'L', 1, 0, Flag(spec.multiOnly));
  if (spec.hasMob) add(head::m_o_b, 'L', 1, 0, Flag(spec.mob));
  add(head::sale_strat, 'M', 10, 0, spec.strategy);
  for (const Svc& s : services) {
    // A service without a stem gets no Head columns, though ServicesTable still lists it.
    if (s.stem.empty()) continue;
    // Selection is by stem; the volumes are 100 and 90 whether the service is selected or not.
    add(head::Selected(s.stem), 'L', 1, 0, Flag(spec.selected.count(s.stem) > 0));
    add(head::Volume1(s.stem), 'N', 9, 0, "100");
    add(head::Volume2(s.stem), 'N', 9, 0, "90");
  }
  return t;
}

sample::Table TailTable(const std::string& bid, const std::vector<Ship>& ships, const TailSpec& spec) {
  sample::Table t{{bid + kTail,
                   {{tail::market, 'C', 1},
                    {tail::svc_level, 'N', 2},
                    {tail::letter, 'L', 1},
                    {tail::svc_code, 'N', 3},
                    {tail::svc_desc, 'C', 40},
                    {tail::tot_pcs, 'N', 6},
                    {tail::tot_wgt, 'N', 10, 2},
                    {tail::postal, 'C', 10},
                    {tail::city, 'C', 30},
                    {tail::ctry_code, 'C', 2}},
                   {}},
                  {}};
  if (spec.hasFromPost) t.def.fields.push_back({tail::from_post, 'C', 10});
  if (spec.hasAutoGen) t.def.fields.push_back({tail::auto_gen, 'L', 1});
  // These columns follow the optional ones, so their positions vary: charge is at index 10 without
  // from_post and auto_gen, and at 12 with both.
  for (const sample::FieldDef& f : std::vector<sample::FieldDef>{{tail::charge, 'N', 12, 2},
                                                                 {tail::addcharge, 'N', 12, 2},
                                                                 {tail::xAreachg, 'N', 10, 2},
                                                                 {tail::tot_charge, 'N', 12, 2},
                                                                 {tail::zone, 'N', 4},
                                                                 {tail::tot_crate, 'N', 12, 2}})
    t.def.fields.push_back(f);
  for (const Ship& s : ships) {
    sample::Row row = {std::string(1, s.market), std::to_string(s.level), Flag(s.letter), std::to_string(s.code),
                       s.desc, std::to_string(s.pcs), FormatFixed(s.wgt, 2), s.postal, s.city, s.ctry};
    if (spec.hasFromPost) row.push_back(s.from);
    if (spec.hasAutoGen) row.push_back(Flag(s.autoGen));
    // Five blanks for charge, addcharge, xAreachg, tot_charge and zone, then 9.99 for tot_crate:
    // six values for the six fields appended above.
    for (int i = 0; i < 5; ++i) row.push_back("");
    row.push_back("9.99");
    t.rows.push_back(row);
  }
  return t;
}

void WriteTables(const std::string& folder, const std::vector<sample::Table>& tables) {
  sample::Session session;
  for (const sample::Table& t : tables) {
    std::string error;
    // A fatal check leaves only this function: the remaining tables are not written, but the
    // calling test goes on unless it checks for the failure itself.
    ASSERT_TRUE(sample::WriteTable(session, folder, t, error)) << error;
  }
}

// Makes up to two services for each level from 0 to 5. Market 'D' at level 3 gives stem "D3ltr"
// with code 31 and "D3pkg" with code 32. The codes follow from level and kind alone, so services
// of two markets share them and only the market tells them apart.
std::vector<Svc> LevelServices(char market, bool letters, bool packages) {
  std::vector<Svc> services;
  const std::string m(1, market);
  for (int level = 0; level < 6; ++level) {
    const std::string l = std::to_string(level);
    if (letters) services.push_back({m + l + "ltr", m + " L" + l + " Letter", market, level, true, 10 * level + 1});
    if (packages) services.push_back({m + l + "pkg", m + " L" + l + " Pkg", market, level, false, 10 * level + 2});
  }
  return services;
}

// Gives one line per row, in the order the table is walked: market and level, L or P for letter or
// package, code, quoted description, pieces, weight, and " auto" when auto_gen is set. A package
// row of market D, level 1, code 12, 3 pieces and weight 2.5 reads "D1 P 12 'D L1 Pkg' 3 2.50".
std::vector<std::string> ShipmentLines(Code4 session, const std::string& path) {
  std::vector<std::string> lines;
  TOpenedTable t(mOpen(session, path, ""));
  EXPECT_TRUE(t) << path;
  // The check above only records the failure, so this return is what keeps the calls below from
  // using a table that did not open.
  if (!t) return lines;
  const Data4 h = t.get();
  for (int rc = d4top(h); rc == kDbOk; rc = d4skip(h, 1)) {
    std::string market, desc;
    fetch(h, tail::market, market);
    fetch(h, tail::svc_desc, desc);
    lines.push_back(Format("%s%d %s %d '%s' %d %s%s", market, static_cast<int>(ifetch(h, tail::svc_level)),
                           tfetch(h, tail::letter) ? "L" : "P", static_cast<int>(ifetch(h, tail::svc_code)), desc,
                           static_cast<int>(ifetch(h, tail::tot_pcs)), FormatFixed(dfetch(h, tail::tot_wgt), 2),
                           tfetch(h, tail::auto_gen) ? " auto" : ""));
  }
  return lines;
}

}  // namespace corvanta::test
