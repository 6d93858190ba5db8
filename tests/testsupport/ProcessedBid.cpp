#include "testsupport/ProcessedBid.h"

#include <gtest/gtest.h>

#include "support/AsciiCase.h"
#include "support/Format.h"
#include "tools/SampleBid.h"
#include "tools/ServiceCatalogue.h"
#include "tools/Templates.h"

namespace corvanta::test {

namespace {

// Positions of the sample Tail's fields.
namespace tail {
constexpr int kAutoGen = 11, kCharge = 12, kAddCharge = 13, kAreaCharge = 14, kTotCharge = 15, kZone = 16;
}

// The zone the rating stand-in gives by market: 1-6 within Canada, 7 to the US, 8 elsewhere,
// and 300 more for the letter codes 1 to 3.
int ZoneOf(const sample::Row& row, std::size_t index) {
  if (row[0] == "S") return 7;
  if (row[0] == "I") return 8;
  const int zone = 1 + static_cast<int>(index % 6);
  const std::string& code = row[3];
  return code == "1" || code == "2" || code == "3" ? zone + 300 : zone;
}

sample::Row Rated(sample::Row row, std::size_t index) {
  const double charge = 10.0 + static_cast<double>(index % 50);
  row[tail::kCharge] = FormatFixed(charge, 2);
  row[tail::kAddCharge] = "1.25";
  row[tail::kAreaCharge] = "0.00";
  row[tail::kTotCharge] = FormatFixed(charge + 1.25, 2);
  row[tail::kZone] = std::to_string(ZoneOf(row, index));
  return row;
}

// A result row of a catalogue service with costs that follow from its position.
sample::Row ResultRow(const sample::Service& s, double scale) {
  sample::Row row = {s.name, std::to_string(s.code), sample::Flag(s.letter), std::string(1, s.market),
                     s.letter ? "LTR" : "PKG"};
  for (int i = 0; i < 11; ++i) row.push_back(FormatFixed(scale * (i + 1) / 10.0, 5));
  row.push_back(FormatFixed(scale * 100, 2));
  row.push_back(FormatFixed(scale * 6.6, 5));
  return row;
}

}  // namespace

ProcessedBid::ProcessedBid(const std::string& name)
    : bid(name),
      head(sample::HeadTable(name)),
      tail(sample::TailTable(name)),
      resH(sample::ResultsTable()),
      resM(sample::ResultsTable()),
      resF(sample::ResultsTable()),
      ship(sample::ShipmentDataTable()) {
  resH.def.name = name + "ResH";
  resM.def.name = name + "ResM";
  resF.def.name = name + "ResF";
  ship.def.name = name + "Ship";
  SetShipments(static_cast<int>(sample::SampleShipments().size()));

  // Every catalogue service has its row; only those the bid shipped carry costs.
  const sample::Service* used[] = {sample::FindService('D', 1, false), sample::FindService('D', 3, true),
                                   sample::FindService('S', 1, false)};
  for (const sample::Service& s : sample::Catalogue()) {
    double scale = 0;
    for (std::size_t i = 0; i < std::size(used); ++i)
      if (used[i] == &s) scale = 1.0 + static_cast<double>(i);
    for (auto* table : {&resH, &resM, &resF}) table->rows.push_back(ResultRow(s, scale));
  }
  // Zone totals of a few zones and types; the rest of the template stays 0.
  for (sample::Row& row : ship.rows) {
    const int zone = std::stoi(row[0]);
    if (zone == 2 || zone == 7 || zone == 303) {
      row[2] = "3";
      row[3] = "5.00";
      row[4] = "61.25";
      row[5] = "58.40";
      row[6] = "40.50";
      row[7] = "13.500";
      row[8] = "19.47";
    }
  }
}

void ProcessedBid::SetShipments(int received) {
  const sample::Table sampleTail = sample::TailTable(bid);
  tail.rows.clear();
  for (int i = 0; i < received; ++i)
    tail.rows.push_back(Rated(sampleTail.rows[static_cast<std::size_t>(i) % sampleTail.rows.size()],
                              static_cast<std::size_t>(i)));
  // Two rows the expansion generated: one rated, one the rating stage could not place.
  for (int zone : {3, 0}) {
    sample::Row row = Rated(sampleTail.rows[0], tail.rows.size());
    row[tail::kAutoGen] = "T";
    row[tail::kZone] = std::to_string(zone);
    tail.rows.push_back(row);
  }
}

void ProcessedBid::Write(const std::string& ratedFolder, const std::string& resultsFolder) const {
  sample::Session session;
  std::string error;
  for (const sample::Table* t : {&head, &tail})
    EXPECT_TRUE(sample::WriteTable(session, ratedFolder, *t, error)) << error;
  for (const sample::Table* t : {&resH, &resM, &resF, &ship})
    EXPECT_TRUE(sample::WriteTable(session, resultsFolder, *t, error)) << error;
}

std::string& Value(sample::Table& table, std::size_t row, const std::string& field) {
  static std::string none;
  for (std::size_t i = 0; i < table.def.fields.size(); ++i)
    if (EqualNoCase(table.def.fields[i].name, field)) return table.rows.at(row)[i];
  ADD_FAILURE() << table.def.name << " has no field " << field;
  return none;
}

}  // namespace corvanta::test
