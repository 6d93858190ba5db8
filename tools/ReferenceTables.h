#pragma once
#include <vector>

#include "tools/TableWriter.h"

namespace corvanta::sample {

// The reference tables of the data folder, with the tags the stages seek:
// Services (natural order), Country ("code"), Postal ("postal"), Uszip ("zip_code")
// and Uspostal ("ZIP" on "postal", the tag start-up makes when it is missing).
Table ServicesTable();
Table CountryTable();
Table PostalTable();
Table UszipTable();
Table UspostalTable();

std::vector<Table> ReferenceTables();

}  // namespace corvanta::sample
