// stage_outputs OUT [SHIPMENTS]: takes a bid through every stage before the export (expansion,
// rating, the move, the cost-model run with the stand-in, post-processing, grouping) on a test
// core whose clock stands still, and copies what the stages wrote into OUT: the rated tables,
// the cost-model files, the result tables, the bid-status table, the day log and the memo
// lines. Two builds give byte-identical folders when the stages' output did not change.
// Without SHIPMENTS the sample bid; with it, the sample's Tail rows repeated to that count.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "testsupport/TestCore.h"
#include "tools/SampleBid.h"
#include "tools/SampleData.h"

using namespace corvanta;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stage_outputs OUT [SHIPMENTS]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = argv[1];
  const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
  const std::string bid = count > 0 ? "road" : sample::kSampleBid;

  test::TestCore t;
  if (!t.StartEngine()) return 1;
  std::string error;
  const std::string made = t.folder / "bid";
  if (count > 0) {
    sample::Table tail = sample::TailTable(bid);
    const std::vector<sample::Row> one = std::move(tail.rows);
    tail.rows.clear();
    for (long i = 0; i < count; ++i) tail.rows.push_back(one[static_cast<std::size_t>(i) % one.size()]);
    FileSys::MakeDirs(made);
    sample::Session session;
    if (!sample::WriteTable(session, made, sample::HeadTable(bid), error) ||
        !sample::WriteTable(session, made, tail, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  } else if (!sample::MakeSampleBid(made, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  for (const char* suffix : bidtables::kMovedSuffixes)
    FileSys::CopyFile(bidtables::BidFile(made + "/", bid, suffix), bidtables::BidFile(t->RecvFolder, bid, suffix), false);

  t->CostModelProgram = "ot2tulix";
  t->CostModelPassword = "tarnbelk";
  t->AppendBidStatus(bid);
  t->ExpandShipments(bid);
  t->RateShipments(bid);
  t->MoveToRated(bid);
  t->RunCostModel(bid);
  t->PostProcessCosts(bid);
  t->GroupShipments(bid);

  fs::remove_all(out);
  for (const char* folder : {"Rated", "OTOut", "BidResults", "log"}) {
    fs::create_directories(out / folder);
    fs::copy(fs::path(t.folder.path()) / folder, out / folder, fs::copy_options::recursive);
  }
  fs::copy_file(t.Data("BidStatus.dbf"), out / "BidStatus.dbf");
  std::ofstream memo(out / "memo.txt", std::ios::binary);
  for (const std::string& line : t.memo->Lines()) memo << line << '\n';
  return 0;
}
