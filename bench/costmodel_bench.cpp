// Throughput of the cost-model run (with the stand-in program), post-processing and grouping
// on a rated bid of 10,000 and 100,000 shipments: rows per second of each stage. The cost
// model writes three cost rows per shipment, so post-processing at 10,000 shipments folds
// 30,000 cost rows. Rates are of wall time: the cost model runs as a child process.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/RatedBid.h"
#include "testsupport/TestCore.h"

using namespace corvanta;

namespace {

const std::string kBid = "bench";

// A mix of the sample data's markets, kinds, services, destinations and zones.
std::vector<test::RatedShipment> Shipments(int count) {
  const test::RatedShipment kinds[] = {
      {"D", 67, false, 2, 12, "K1P 1J1", "CA", 25, 1, 3},  {"D", 17, true, 1, 0.5, "R3B1B9", "CA", 8, 0.5, 304},
      {"S", 8, false, 3, 20, "10007-1234", "US", 40, 2, 7}, {"S", 72, true, 1, 0.2, "60601", "US", 9, 0.5, 307},
      {"I", 13, false, 1, 7, "", "CN", 60, 3, 8},          {"I", 14, true, 1, 0.1, "", "GB", 20, 1, 0},
  };
  std::vector<test::RatedShipment> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    test::RatedShipment s = kinds[i % std::size(kinds)];
    s.pieces += i % 4;
    s.weight += (i % 50) * 0.5;
    rows.push_back(s);
  }
  return rows;
}

// One core with a rated bid of each size, kept for the whole run.
test::TestCore& Core(int shipments) {
  static std::map<int, std::unique_ptr<test::TestCore>> cores;
  std::unique_ptr<test::TestCore>& core = cores[shipments];
  if (!core) {
    core = std::make_unique<test::TestCore>();
    test::TestCore& t = *core;
    t->AppendBidStatus(kBid);
    t->CostModelProgram = "ot2tulix";
    t->CostModelPassword = "tarnbelk";
    test::RatedHead head;
    head.volumes = {{"d1pkg", 300, 200}};
    test::WriteRatedBid(t->RatedFolder, kBid, head, Shipments(shipments));
    t->RunCostModel(kBid);  // the cost table that post-processing reads
  }
  return *core;
}

void Report(benchmark::State& state, const test::TestCore& t) {
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                benchmark::Counter::kIsIterationInvariantRate);
  if (t.memo->Last().find("  Ok") == std::string::npos) state.SkipWithError(t.memo->Last().c_str());
}

void BM_RunCostModel(benchmark::State& state) {
  test::TestCore& t = Core(static_cast<int>(state.range(0)));
  for (auto _ : state) t->RunCostModel(kBid);
  Report(state, t);
}

void BM_PostProcessCosts(benchmark::State& state) {
  test::TestCore& t = Core(static_cast<int>(state.range(0)));
  for (auto _ : state) t->PostProcessCosts(kBid);
  Report(state, t);
  state.counters["cost rows/s"] = benchmark::Counter(3.0 * static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GroupShipments(benchmark::State& state) {
  test::TestCore& t = Core(static_cast<int>(state.range(0)));
  for (auto _ : state) t->GroupShipments(kBid);
  Report(state, t);
}

}  // namespace

BENCHMARK(BM_RunCostModel)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PostProcessCosts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_GroupShipments)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
