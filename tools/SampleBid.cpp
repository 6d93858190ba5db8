/*
 * Builds the two tables of the sample bid in memory. The head is one very wide row, grown field by
 * field through RowBuilder: fixed details, then three fields per catalogue service, then six per
 * package profile. The tail has a row per sample shipment, with its code and name looked up in the
 * service catalogue. Nothing is written to disk here.
 */
#include "tools/SampleBid.h"

#include <iterator>
#include <string>
#include <utility>

#include "support/Format.h"
#include "tools/ServiceCatalogue.h"

namespace corvanta::sample {
namespace {

// A package profile of the bid: inches and a count; its cube follows.
struct Profile {
  double length;
  double width;
  double height;
  int packages;
};

const Profile kProfiles[] = {{12, 10, 8, 5200}, {18, 12, 12, 2400}, {24, 18, 16, 900}};
constexpr int kProfileSlots = 15;
// The cube of 0.0254, the metres in an inch.
constexpr double kCubicMetresPerCubicInch = 0.000016387064;

const char kSalesStrategy[] =
    "Keep the account against a competing ground offer.\r\n"
    "Lead with Expedited across Ontario and Quebec; offer Express Noon\r\n"
    "where the volume warrants it, and price U.S. packages to match.";

// Builds a one-row table field by field, each field with its value.
class RowBuilder {
 public:
  // Starts with one empty row, which Add needs because it appends to rows[0].
  explicit RowBuilder(const std::string& name) : table_{{name, {}, {}}, {Row{}}} {}
  // Structure and row grow together, so the row has exactly as many values as there are fields, as
  // WriteTable demands.
  void Add(const std::string& name, char type, int len, int dec, const std::string& value) {
    table_.def.fields.push_back({name, type, len, dec});
    table_.rows[0].push_back(value);
  }
  // Moves the table out, so the builder must not be used afterwards.
  Table Take() { return std::move(table_); }

 private:
  Table table_;
};

const Selection* FindSelection(const std::string& stem) {
  for (const Selection& s : SampleSelections())
    if (s.stem == stem) return &s;
  return nullptr;
}

}  // namespace

Table HeadTable(const std::string& bid) {
  RowBuilder head(bid + "Head");
  std::string local = bid;
  for (char& c : local) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  head.Add("local_bid", 'C', 20, 0, local);
  head.Add("comp_name", 'C', 50, 0, "Maplewood Outdoor Supply Inc.");
  head.Add("ssa_name", 'C', 40, 0, "Dana Whitfield");
  head.Add("ssa_email", 'C', 60, 0, "dana.whitfield@example.com");
  head.Add("bid_date", 'D', 8, 0, "20120320");
  head.Add("postal", 'C', 7, 0, "L5B 3C1");
  head.Add("portf_bid", 'L', 1, 0, "T");
  head.Add("mult_only", 'L', 1, 0, "F");
  head.Add("m_o_b", 'L', 1, 0, "T");
  head.Add("avg_cube", 'N', 9, 5, "0.02830");
  head.Add("sale_strat", 'M', 10, 0, kSalesStrategy);

  // The field names come from the stem: d1pkg is selected and gives d1pkgp T, d1pkg1 5200 and
  // d1pkg2 4800, while d1ltr is not and gives F, 0 and 0.
  for (const Service& s : Catalogue()) {
    const Selection* chosen = FindSelection(s.stem);
    head.Add(s.stem + "p", 'L', 1, 0, Flag(chosen != nullptr));
    head.Add(s.stem + "1", 'N', 9, 0, std::to_string(chosen ? chosen->volume1 : 0));
    head.Add(s.stem + "2", 'N', 9, 0, std::to_string(chosen ? chosen->volume2 : 0));
  }

  // All slots get their fields, and those past the last profile hold zeros. The names no_pkgs_15
  // and Tot_Cube15 already fill the ten characters a dBase field name may have.
  for (int n = 1; n <= kProfileSlots; ++n) {
    Profile p{0, 0, 0, 0};
    if (n <= static_cast<int>(std::size(kProfiles))) p = kProfiles[n - 1];
    // For the first profile, 12 x 10 x 8 is 960 cubic inches, or 0.01573 cubic metres. The total
    // below multiplies the unrounded cube, giving 81.8042 for 5200 packages; the rounded one would
    // give 81.7960.
    double cube = p.length * p.width * p.height * kCubicMetresPerCubicInch;
    std::string s = std::to_string(n);
    head.Add("length_" + s, 'N', 7, 2, FormatFixed(p.length, 2));
    head.Add("width_" + s, 'N', 7, 2, FormatFixed(p.width, 2));
    head.Add("height_" + s, 'N', 7, 2, FormatFixed(p.height, 2));
    head.Add("no_pkgs_" + s, 'N', 8, 0, std::to_string(p.packages));
    head.Add("cube_" + s, 'N', 10, 5, FormatFixed(cube, 5));
    head.Add("Tot_Cube" + s, 'N', 12, 4, FormatFixed(cube * p.packages, 4));
  }
  return head.Take();
}

Table TailTable(const std::string& bid) {
  Table t{{bid + "Tail",
           {{"market", 'C', 1},      {"svc_level", 'N', 2},   {"letter", 'L', 1},
            {"svc_code", 'N', 3},    {"svc_desc", 'C', 40},   {"tot_pcs", 'N', 6},
            {"tot_wgt", 'N', 10, 2}, {"postal", 'C', 10},     {"city", 'C', 30},
            {"ctry_code", 'C', 2},   {"from_post", 'C', 10},  {"auto_gen", 'L', 1},
            {"charge", 'N', 12, 2},  {"addcharge", 'N', 12, 2}, {"xAreachg", 'N', 10, 2},
            {"tot_charge", 'N', 12, 2}, {"zone", 'N', 4},    {"tot_crate", 'N', 12, 2}},
           {}},
          {}};
  for (const Shipment& s : SampleShipments()) {
    // Without a matching service the code and description stay blank. A domestic level 1 package
    // gets 67 and "Expedited Pkg", the catalogue's short name and not its description.
    const Service* service = FindService(s.market, s.level, s.letter);
    // The rating stage fills charge to zone.
    t.rows.push_back({std::string(1, s.market), std::to_string(s.level), Flag(s.letter),
                      service ? std::to_string(service->code) : "", service ? service->name : "",
                      std::to_string(s.pieces), FormatFixed(s.weight, 2), s.postal, s.city,
                      s.country, s.from, "F", "", "", "", "", "", FormatFixed(s.crate, 2)});
  }
  return t;
}

}  // namespace corvanta::sample
