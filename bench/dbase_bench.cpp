// Throughput of the dBase engine on a Tail-layout shipment table: a full scan reading one
// numeric field per row, appending rows, and random seeks on a 1,000,000-key tag.
// For scale: python3-dbfread scans 100,000 such rows in about 2 s, python3-dbf appends them
// in about 9 s.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "support/CodeBase.h"
#include "support/FileSys.h"
#include "support/Util.h"
#include "support/dbase/Session.h"
#include "testsupport/DbfSession.h"

using namespace corvanta;

namespace {

constexpr int kRows = 100000;
constexpr int kKeys = 1000000;

const test::FieldList& TailFields() {
  static const test::FieldList fields({"market:C:1", "svc_level:N:2", "letter:L", "svc_code:N:4", "svc_desc:C:30",
                                       "tot_pcs:N:6", "tot_wgt:N:10:2", "postal:C:10", "city:C:25", "ctry_code:C:2",
                                       "from_post:C:10", "auto_gen:L", "charge:N:10:2", "addcharge:N:10:2",
                                       "xareachg:N:10:2", "tot_charge:N:12:2", "zone:N:4", "tot_crate:N:10:2"});
  return fields;
}

// Derives the row from i alone, so every table filled here holds the same data. Row 401 gets
// market I, svc_level 5, svc_code 101, 6 pieces and a weight of 0.5 + 1 * 0.25 = 0.75. Weights
// stay between 0.50 and 100.25 and fit two decimals exactly. The fields not set here, such as zone
// and the charges, keep what d4appendBlank gave them.
void AppendShipment(Data4 t, int i) {
  d4appendBlank(t);
  replace(t, "market", i % 3 == 0 ? "D" : i % 3 == 1 ? "S" : "I");
  ireplace(t, "svc_level", i % 6);
  treplace(t, "letter", i % 2 == 0);
  ireplace(t, "svc_code", 100 + i % 50);
  replace(t, "svc_desc", "Expedited parcel");
  ireplace(t, "tot_pcs", 1 + i % 9);
  dreplace(t, "tot_wgt", 0.5 + (i % 400) * 0.25);
  replace(t, "postal", "K1A0B1");
  replace(t, "city", "Ottawa");
  replace(t, "ctry_code", "CA");
}

// A session and folder that live for the whole run.
test::DbfSession& Shared() {
  static test::DbfSession session;
  return session;
}

// The first call writes the table and later calls only return its path. The scan calls this before
// its loop, so that the writing is not timed.
const std::string& ScanTable() {
  static const std::string path = [] {
    test::DbfSession& s = Shared();
    const std::string p = s / "scan";
    Data4 t = d4create(s.handle(), p.c_str(), TailFields().get(), nullptr);
    for (int i = 0; i < kRows; ++i) AppendShipment(t, i);
    d4close(t);
    return p;
  }();
  return path;
}

void BM_ScanOneNumericField(benchmark::State& state) {
  test::DbfSession& s = Shared();
  const std::string& path = ScanTable();
  double sum = 0;
  for (auto _ : state) {
    // Opening and closing the table are part of each measured scan.
    Data4 t = mOpen(s.handle(), path, "");
    for (int rc = d4top(t); rc == kDbOk; rc = d4skip(t, 1)) sum += dfetch(t, "tot_wgt");
    d4close(t);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScanOneNumericField)->Unit(benchmark::kMillisecond);

// Each iteration creates the table again under the same name, and the time covers creating,
// filling and closing it.
void BM_Append(benchmark::State& state) {
  test::DbfSession& s = Shared();
  const std::string path = s / "append";
  for (auto _ : state) {
    Data4 t = d4create(s.handle(), path.c_str(), TailFields().get(), nullptr);
    for (int i = 0; i < kRows; ++i) AppendShipment(t, i);
    d4close(t);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond);

// Random seeks on a 1,000,000-key character tag; reports the index pages each seek visits
// and how many of them came from the file.
void BM_SeekMillionKeyTag(benchmark::State& state) {
  test::DbfSession& s = Shared();
  const std::string path = s / "keys";
  // Runs once even when the library calls the benchmark again with another iteration count; a
  // failure is remembered too, so later calls also skip.
  static const bool built = [&] {
    test::FieldList fields({"key:C:10", "zone:N:6"});
    Data4 t = d4create(s.handle(), path.c_str(), fields.get(), nullptr);
    char key[16];
    for (int i = 0; i < kKeys; ++i) {
      d4appendBlank(t);
      // Scatters the keys while using each number from 0 to 999,999 exactly once, because 7919
      // shares no factor with 1,000,000. Row 127 gives 1,005,713 and so K000005713. The product
      // passes the range of a 32-bit int for high rows, hence the cast before multiplying.
      std::snprintf(key, sizeof key, "K%09lld", static_cast<long long>(i) * 7919 % kKeys);
      replace(t, "key", key);
      ireplace(t, "zone", i % 1000);
    }
    d4close(t);
    // The entry of null pointers ends the list.
    Tag4Info tags[] = {{"KEY", "key", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    return CreateIndex(s.handle(), path, tags) == kDbOk;
  }();
  if (!built) {
    state.SkipWithError("cannot build the tag");
    return;
  }
  Data4 t = mOpen(s.handle(), path, "KEY");
  dbase::CdxTag* tag = dbase::Handles::FindTable(t)->table->Index()->FindTag("KEY");
  // Leaves out what opening the table added to the counters.
  tag->ResetStats();
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> pick(0, kKeys - 1);
  char key[16];
  std::int64_t found = 0;
  for (auto _ : state) {
    std::snprintf(key, sizeof key, "K%09d", pick(rng));
    // Every number drawn has its key in the table, so the found figure, a share between 0 and 1,
    // comes to 1 when all seeks succeed.
    found += d4seek(t, key) == kDbOk;
  }
  state.counters["pages/seek"] = static_cast<double>(tag->Stats().nodeVisits) / static_cast<double>(state.iterations());
  state.counters["reads/seek"] = static_cast<double>(tag->Stats().fileReads) / static_cast<double>(state.iterations());
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  d4close(t);
}
BENCHMARK(BM_SeekMillionKeyTag)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
