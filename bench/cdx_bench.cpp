// Compound index: building a 1,000,000-key tag, random seeks on it (and on smaller tags, to
// show the pages per seek growing with log n), and single inserts.
#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "support/dbase/Cdx.h"
#include "testsupport/TempDir.h"

namespace corvanta::dbase {
namespace {

constexpr std::uint32_t kKeys = 1000000;
constexpr int kKeyLength = 10;

// Writes 5 to 10 random capital letters over the start of a blank key, so the length is always 10
// and shorter names end in blanks. A fixed seed repeats the same keys.
std::string RandomKey(std::mt19937& rng) {
  std::string key(kKeyLength, ' ');
  const int n = std::uniform_int_distribution<int>(5, kKeyLength)(rng);
  for (int i = 0; i < n; ++i) key[static_cast<std::size_t>(i)] = static_cast<char>('A' + rng() % 26);
  return key;
}

// Seeds anew on each call, so a smaller count yields the first entries of a larger one. Record
// numbers run from 1; the keys are neither sorted nor checked for duplicates.
std::vector<std::pair<std::string, std::uint32_t>> Entries(std::uint32_t count = kKeys) {
  std::mt19937 rng(1);
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  entries.reserve(count);
  for (std::uint32_t r = 1; r <= count; ++r) entries.emplace_back(RandomKey(rng), r);
  return entries;
}

// Index files shared by the seek and insert benchmarks, each built once.
std::string BuiltIndex(std::uint32_t count = kKeys) {
  static corvanta::test::TempDir dir;
  static std::map<std::uint32_t, std::string> paths;
  // A count not seen before gets an empty path from the map, which marks its file as still to be
  // built.
  auto& path = paths[count];
  if (path.empty()) {
    path = dir / ("bench" + std::to_string(count) + ".cdx");
    auto index = CdxIndex::Create(Env::Default(), path, nullptr);
    index->AddTag("NAME", "name", KeyType::Character, kKeyLength, Entries(count), nullptr);
  }
  return path;
}

void BM_CdxBuild(benchmark::State& state) {
  // Made before the loop, so that generating the keys stays out of the measured time.
  const auto entries = Entries();
  corvanta::test::TempDir dir;
  for (auto _ : state) {
    auto index = CdxIndex::Create(Env::Default(), dir / "build.cdx", nullptr);
    benchmark::DoNotOptimize(index->AddTag("NAME", "name", KeyType::Character, kKeyLength, entries, nullptr));
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_CdxBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CdxSeek(benchmark::State& state) {
  auto index = CdxIndex::Open(Env::Default(), BuiltIndex(static_cast<std::uint32_t>(state.range(0))), false, nullptr);
  CdxTag* tag = index->FindTag("name");
  std::mt19937 rng(2);
  // Cleared once the tag is found, so that the figures below cover the loop's seeks alone.
  tag->ResetStats();
  for (auto _ : state) {
    // Seeks the first 6 characters only; a key of 5 letters keeps one blank at its end. Making the
    // key counts in the measured time.
    const std::string key = RandomKey(rng).substr(0, 6);
    bool found = false;
    benchmark::DoNotOptimize(tag->Seek(key, &found));
  }
  const double seeks = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["pages/seek"] = static_cast<double>(tag->Stats().nodeVisits) / seeks;
  state.counters["fileReads/seek"] = static_cast<double>(tag->Stats().fileReads) / seeks;
  state.counters["seeks/s"] = benchmark::Counter(seeks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CdxSeek)->Arg(1000)->Arg(30000)->Arg(kKeys);

void BM_CdxInsertRemove(benchmark::State& state) {
  auto index = CdxIndex::Open(Env::Default(), BuiltIndex(), true, nullptr);
  CdxTag* tag = index->FindTag("name");
  std::mt19937 rng(3);
  std::uint32_t recno = kKeys;
  for (auto _ : state) {
    const std::string key = RandomKey(rng);
    // Starts at 1,000,001, above every record number in the index, so the pair inserted is new
    // even when its key is a duplicate. Removing that same pair keeps the tag from growing over
    // the run.
    ++recno;
    tag->Insert(key, recno);
    tag->Remove(key, recno);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CdxInsertRemove);

}  // namespace
}  // namespace corvanta::dbase

BENCHMARK_MAIN();
