// road_bid FOLDER BID SHIPMENTS: writes a bid of that many shipments through our dBase engine,
// the sample bid's Head under the bid's name and its Tail rows repeated in order, into FOLDER,
// and its intake pairs into FOLDER/intake. For the whole-cycle scenario (road_scenario.py).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/FileSys.h"
#include "tools/IntakePairs.h"
#include "tools/SampleBid.h"

int main(int argc, char** argv) {
  using namespace corvanta;
  using namespace corvanta::sample;
  const long count = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
  if (count <= 0) {
    std::fprintf(stderr, "usage: road_bid FOLDER BID SHIPMENTS\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string bid = argv[2];
  if (!FileSys::MakeDirs(folder)) {
    std::fprintf(stderr, "road_bid: cannot make the folder %s\n", folder.c_str());
    return 1;
  }
  Table tail = TailTable(bid);
  const std::vector<Row> sample = std::move(tail.rows);
  tail.rows.clear();
  for (long i = 0; i < count; ++i) tail.rows.push_back(sample[static_cast<std::size_t>(i) % sample.size()]);

  std::string error;
  {
    Session session;
    if (!WriteTable(session, folder, HeadTable(bid), error) || !WriteTable(session, folder, tail, error)) {
      std::fprintf(stderr, "road_bid: %s\n", error.c_str());
      return 1;
    }
  }
  std::vector<std::string> files;
  for (const char* suffix : {"Head.dbf", "Head.fpt", "Tail.dbf"}) files.push_back(FileSys::Join(folder, bid + suffix));
  if (!WriteIntakePairs(files, FileSys::Join(folder, "intake"), error)) {
    std::fprintf(stderr, "road_bid: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
