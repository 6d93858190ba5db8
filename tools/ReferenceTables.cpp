/*
 * Turns the in-memory lists of services, countries and places into tables ready for WriteTable.
 * Each builder sets up the structure with no rows, then appends one row per list entry. A row
 * carries no field names, so its values must stand in the order of the field list above it. Uszip
 * and Uspostal are both drawn from UsPlaces, which keeps their ZIP codes the same.
 */
#include "tools/ReferenceTables.h"

#include <string>

#include "tools/Places.h"
#include "tools/ServiceCatalogue.h"

namespace corvanta::sample {

Table ServicesTable() {
  Table t{{"Services",
           {{"dbf_field", 'C', 10},
            {"service", 'C', 40},
            {"market", 'C', 1},
            {"svc_level", 'N', 2},
            {"letter", 'L', 1},
            {"svc_code", 'N', 3},
            {"service_d", 'C', 40}},
           {}},
          {}};
  for (const Service& s : Catalogue())
    t.rows.push_back({s.stem, s.name, std::string(1, s.market), std::to_string(s.level),
                      Flag(s.letter), std::to_string(s.code), s.description});
  return t;
}

Table CountryTable() {
  Table t{{"Country", {{"code", 'C', 2}, {"name", 'C', 30}}, {{"code", "code"}}}, {}};
  for (const Country& c : Countries()) t.rows.push_back({c.code, c.name});
  return t;
}

Table PostalTable() {
  Table t{{"Postal",
           {{"postal", 'C', 6}, {"slic", 'C', 8}, {"town", 'C', 30}, {"prov", 'C', 2}},
           {{"postal", "postal"}}},
          {}};
  // The centre goes before the town here, unlike in CanadianPlace; swapped values would be noticed
  // only where one is too long for its field.
  for (const CanadianPlace& p : CanadianPlaces())
    t.rows.push_back({p.postal, p.slic, p.town, p.province});
  return t;
}

Table UszipTable() {
  Table t{{"Uszip",
           {{"zip_code", 'C', 5}, {"city_name", 'C', 30}, {"state", 'C', 2}},
           {{"zip_code", "zip_code"}}},
          {}};
  for (const UsPlace& p : UsPlaces()) t.rows.push_back({p.zip, p.city, p.state});
  return t;
}

Table UspostalTable() {
  Table t{{"Uspostal",
           {{"postal", 'C', 5}, {"center", 'C', 8}, {"rrdd", 'C', 2}},
           {{"ZIP", "postal"}}},
          {}};
  for (const UsPlace& p : UsPlaces()) t.rows.push_back({p.zip, p.center, p.rrdd});
  return t;
}

std::vector<Table> ReferenceTables() {
  return {ServicesTable(), CountryTable(), PostalTable(), UszipTable(), UspostalTable()};
}

}  // namespace corvanta::sample
