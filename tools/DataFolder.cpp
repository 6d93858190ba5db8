#include <functional>
#include <vector>

#include "support/FileSys.h"
#include "tools/BidStatusTable.h"
#include "tools/ReferenceTables.h"
#include "tools/SampleData.h"
#include "tools/Templates.h"
#include "ZOVSample.h"

namespace corvanta::sample {
namespace {

using DataWriter = std::function<bool(const std::string& folder, std::string& error)>;

// Writers of data files that belong to other programs reading the data folder; each
// writes its own files into the folder and sets the message only to be read on failure.
const std::vector<DataWriter>& OtherData() {
  static const std::vector<DataWriter> writers = {
      // The rating stand-in's city, zone and rate tables.
      [](const std::string& f, std::string& e) {
        e = "Cannot write the rating data in " + f;
        return zov::WriteSampleRatingData(f);
      },
  };
  return writers;
}

}  // namespace

bool MakeDataFolder(const std::string& folder, std::string& error) {
  if (!FileSys::MakeDirs(folder)) {
    error = "Cannot make the folder " + folder;
    return false;
  }
  std::vector<Table> tables = ReferenceTables();
  tables.push_back(ResultsTable());
  tables.push_back(ShipmentDataTable());
  tables.push_back(BidStatusTable());
  {
    Session session;
    for (const Table& table : tables)
      if (!WriteTable(session, folder, table, error)) return false;
  }
  for (const DataWriter& write : OtherData())
    if (!write(folder, error)) return false;
  return true;
}

}  // namespace corvanta::sample
