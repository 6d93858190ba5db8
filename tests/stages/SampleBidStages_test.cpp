// The cycle takes the sample bid through expansion, rating and the move on the core.
#include <gtest/gtest.h>

#include "rater/BidStatusTable.h"
#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "support/OpenedTable.h"
#include "support/Util.h"
#include "testsupport/TestCore.h"
#include "tools/SampleData.h"
#include "tools/SampleTables.h"

namespace corvanta::test {
namespace {

using namespace bidtables;

TEST(SampleBidStages, Scratch) {
  TestCore c;
  ASSERT_TRUE(c.StartEngine());
  std::string error;
  ASSERT_TRUE(sample::MakeSampleBid(c->RecvFolder, error)) << error;
  FileSys::DeleteFile(c->RecvFolder + "intake");
  c->RunCycle();
  for (const auto& l : c.memo->Lines()) std::cout << "MEMO " << l << "\n";
  std::cout << c.DayLog();
  for (auto& f : FileSys::ListFiles(c->RatedFolder)) std::cout << "RATED " << f << "\n";
  for (auto& f : FileSys::ListFiles(c->RecvFolder)) std::cout << "RECV " << f << "\n";
  TOpenedTable tail(mOpen(c->DbfSession, c->RatedFolder + "pb1001Tail", ""));
  ASSERT_TRUE(tail);
  for (const TableRow& row : ReadRows(tail.get())) {
    std::string line;
    for (auto& [n, v] : row) if (n != "POSTAL" || true) line += v + "|";
    std::cout << line << "\n";
  }
}

}  // namespace
}  // namespace corvanta::test
