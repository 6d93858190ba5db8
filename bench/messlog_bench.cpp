/*
 * Times the message log by giving each iteration a new log on a path whose old file was just
 * removed, so no pass meets lines of an earlier one; the removal and the log's construction count
 * in the time.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "support/MessLog.h"

// Add and Flush throughput for a burst of 100,000 lines into a real file.
static void BM_LogBurst(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "corvanta-bench-log";
  std::filesystem::create_directories(dir);
  const std::string text(60, 'x');
  for (auto _ : state) {
    std::filesystem::remove(dir / "bench.log");
    corvanta::TMessLog log((dir / "bench.log").string(), "", false, false, false, false);
    for (int i = 0; i < 100000; ++i) log.Add(text);
    log.Flush("");
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LogBurst)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
