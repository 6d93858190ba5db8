// A Close pending when the cost-model stage would start its program: the program ending is
// not held by a run that nothing could end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "testsupport/CostModelFixture.h"
#include "testsupport/RatedBid.h"
#include "testsupport/TestCore.h"

namespace corvanta::test {
namespace {

TEST(CostModelClose, APendingCloseStartsNoProgramAndFailsTheStage) {
  TestCore t;
  PrepareCostModel(t, "b1");
  WriteRatedBid(t->RatedFolder, "b1", RatedHead{}, std::vector<RatedShipment>(2));
  // A program that would keep the stage for a minute, and says when it starts.
  const std::string program = t.folder / "slow-model";
  WriteFile(program, "#!/bin/sh\ntouch \"" + (t.folder / "started") + "\"\nexec sleep 60\n");
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  t->CostModelProgram = program;
  t->CloseRequested = true;

  const auto begun = std::chrono::steady_clock::now();
  t->RunCostModel("b1");
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10));
  EXPECT_FALSE(std::filesystem::exists(t.folder / "started"));
  EXPECT_EQ(t.memo->Lines(), (std::vector<std::string>{"'Ostrel'ing... - b1", "NOT 'Ostrel'ed! - b1"}));
  EXPECT_EQ(t.BidStatusRows({"ot"}), (std::vector<std::vector<std::string>>{{""}}));
  EXPECT_TRUE(t->CloseRequested);
}

}  // namespace
}  // namespace corvanta::test
