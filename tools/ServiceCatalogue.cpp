/*
 * Holds the fixed list of services and finds one by market, level and kind. The list is the common
 * source for the Services table, for the selection and volume fields of the bid's head, and for
 * the codes and names in its tail, so a change to an entry shows in all three. Its order is also
 * the row order of Services and the order of the head's service fields.
 */
#include "tools/ServiceCatalogue.h"

namespace corvanta::sample {

// Every service group of the cost-model input (codes 4/13, 8, 12, 14/15/66, 17/67,
// 20/68, 54) occurs among the codes; the others belong to no group. 20 and 68 are the
// ground codes whose one-piece rows are not expanded for a bid that is not multi-piece only.
// 1, 2 and 3 are the rating stand-in's letter services, which get zones from 301 on.
const std::vector<Service>& Catalogue() {
  // Built once, on the first call. Entries are filled by position, so level and code, or name and
  // description, could change places and still compile. A stem is the market in lower case, the
  // level, then "ltr" or "pkg"; SampleSelections refers to services by it, so a renamed stem must
  // be changed there too. Name and description go into fields of 40 characters and the code into
  // one of three digits, and WriteTable refuses anything longer; "International Express by 10:30
  // Package" takes 38.
  static const std::vector<Service> services = {
      // market, level, letter, code, stem, name, description
      {'D', 0, true, 68, "d0ltr", "Ground Letter", "Domestic Ground Letter"},
      {'D', 0, false, 20, "d0pkg", "Ground Pkg", "Domestic Ground Package"},
      {'D', 1, true, 17, "d1ltr", "Expedited Letter", "Domestic Expedited Letter"},
      {'D', 1, false, 67, "d1pkg", "Expedited Pkg", "Domestic Expedited Package"},
      {'D', 2, true, 54, "d2ltr", "Express Letter", "Domestic Express Letter"},
      {'D', 2, false, 12, "d2pkg", "Express Pkg", "Domestic Express Package"},
      {'D', 3, true, 1, "d3ltr", "Express Noon Letter", "Domestic Express by Noon Letter"},
      {'D', 3, false, 32, "d3pkg", "Express Noon Pkg", "Domestic Express by Noon Package"},
      {'D', 4, true, 2, "d4ltr", "Express 10:30 Letter", "Domestic Express by 10:30 Letter"},
      {'D', 4, false, 42, "d4pkg", "Express 10:30 Pkg", "Domestic Express by 10:30 Package"},
      {'D', 5, true, 3, "d5ltr", "Express 9:00 Letter", "Domestic Express by 9:00 Letter"},
      {'D', 5, false, 52, "d5pkg", "Express 9:00 Pkg", "Domestic Express by 9:00 Package"},

      {'S', 0, true, 70, "s0ltr", "US Ground Letter", "U.S. Ground Letter"},
      {'S', 0, false, 71, "s0pkg", "US Ground Pkg", "U.S. Ground Package"},
      {'S', 1, true, 72, "s1ltr", "US Expedited Letter", "U.S. Expedited Letter"},
      {'S', 1, false, 8, "s1pkg", "US Expedited Pkg", "U.S. Expedited Package"},
      {'S', 2, true, 73, "s2ltr", "US Express Letter", "U.S. Express Letter"},
      {'S', 2, false, 74, "s2pkg", "US Express Pkg", "U.S. Express Package"},
      {'S', 3, true, 75, "s3ltr", "US Express Noon Letter", "U.S. Express by Noon Letter"},
      {'S', 3, false, 76, "s3pkg", "US Express Noon Pkg", "U.S. Express by Noon Package"},
      {'S', 4, true, 77, "s4ltr", "US Express 10:30 Letter", "U.S. Express by 10:30 Letter"},
      {'S', 4, false, 78, "s4pkg", "US Express 10:30 Pkg", "U.S. Express by 10:30 Package"},
      {'S', 5, true, 79, "s5ltr", "US Express 9:00 Letter", "U.S. Express by 9:00 Letter"},
      {'S', 5, false, 80, "s5pkg", "US Express 9:00 Pkg", "U.S. Express by 9:00 Package"},

      {'I', 0, true, 4, "i0ltr", "Intl Ground Letter", "International Ground Letter"},
      {'I', 0, false, 13, "i0pkg", "Intl Ground Pak", "International Ground Package"},
      {'I', 1, true, 14, "i1ltr", "Intl Expedited Letter", "International Expedited Letter"},
      {'I', 1, false, 15, "i1pkg", "Intl Expedited Pak", "International Expedited Package"},
      {'I', 2, true, 66, "i2ltr", "Intl Express Letter", "International Express Letter"},
      {'I', 2, false, 90, "i2pkg", "Intl Express Pak", "International Express Package"},
      {'I', 3, true, 91, "i3ltr", "Intl Express Noon Letter", "International Express by Noon Letter"},
      {'I', 3, false, 92, "i3pkg", "Intl Express Noon Pak", "International Express by Noon Package"},
      {'I', 4, true, 93, "i4ltr", "Intl Express 10:30 Letter", "International Express by 10:30 Letter"},
      {'I', 4, false, 94, "i4pkg", "Intl Express 10:30 Pak", "International Express by 10:30 Package"},
      {'I', 5, true, 95, "i5ltr", "Intl Express 9:00 Letter", "International Express by 9:00 Letter"},
      {'I', 5, false, 96, "i5pkg", "Intl Express 9:00 Pak", "International Express by 9:00 Package"},
  };
  return services;
}

// Scans from the top and returns the first entry that agrees in all three values, so two entries
// for one slot would hide the second. ('S', 1, false) finds code 8, while level 6 or a lower-case
// market finds nothing. The pointer leads into the static list and stays valid after the call;
// callers must test it for null, as TailTable does.
const Service* FindService(char market, int level, bool letter) {
  for (const Service& s : Catalogue())
    if (s.market == market && s.level == level && s.letter == letter) return &s;
  return nullptr;
}

}  // namespace corvanta::sample
