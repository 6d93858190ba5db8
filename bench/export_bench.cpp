// The export of a processed bid of 10,000 shipments against a private MariaDB, beside a plain
// ODBC loop that runs the same 10,000 shipment INSERT texts in one transaction, and the
// export's own parts: the record conversion alone and the program's message hook.
//
//   bench/export_bench               starts a private server of its own (scripts/start-mariadb)
//   ODBCINI=... bench/export_bench   uses the server whose odbc.ini ODBCINI names
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchServer.h"
#include "bench/RowBench.h"
#include "odbc/ODBC.h"
#include "odbc/ODBCStatement.h"
#include "rater/ProcessMessages.h"
#include "rater/RaterCore.h"
#include "stages/RecordConversion.h"
#include "support/FieldNameReports.h"
#include "support/OpenedTable.h"
#include "support/Util.h"
#include "testsupport/MariaDb.h"
#include "testsupport/ProcessedBid.h"
#include "testsupport/QtApp.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestCore.h"

using namespace corvanta;
using namespace corvanta::test;

namespace {

constexpr int kShipments = 10000;
const std::string kBid = "pb1001";
const std::string kDatabase = "bench_export";

// The benchmark's database with the service rows, and a data source of its own for the
// export, for the whole run.
class BenchDatabase {
 public:
  BenchDatabase() : db_(kDatabase, {"db/BidServices.sql"}) {
    WriteFile(db_.dir() / "odbc.ini", "[" + kDatabase + "]\nDriver = MariaDB Unicode\nSERVER = 127.0.0.1\nPORT = " +
                                         std::to_string(server().port) + "\nDATABASE = " + kDatabase + "\nCHARSET = latin1\n");
    ::setenv("ODBCINI", (db_.dir() / "odbc.ini").c_str(), 1);
  }

  std::unique_ptr<TODBC> Connect() const {
    auto odbc = std::make_unique<TODBC>();
    if (!odbc->Connect(kDatabase, server().user, server().password, "", true, "", ""))
      throw std::runtime_error("cannot connect to the benchmark database");
    return odbc;
  }
  // Every row of the export's tables goes; the sequence runs on.
  void Empty() const {
    db_.Admin("TRUNCATE TABLE BidHeader; TRUNCATE TABLE BidShipments; TRUNCATE TABLE BidShipZones; "
              "TRUNCATE TABLE BidResults; TRUNCATE TABLE BidCubes; TRUNCATE TABLE BidStatus");
  }
  const MariaDbServer& server() const { return db_.server(); }

 private:
  bench::BenchServer db_;
};

BenchDatabase& Database() {
  static BenchDatabase db;
  return db;
}

// A core on a program folder with the processed bid of 10,000 received shipments.
TestCore& Core() {
  static TestCore* core = [] {
    auto* c = new TestCore;
    ProcessedBid bid(kBid);
    bid.SetShipments(kShipments);
    bid.Write((*c)->RatedFolder, (*c)->ResultsFolder);
    WriteFile(c->folder / "RAZERUZ.ini", "[ODBC Parameters]\r\nDNS Name=" + kDatabase + "\r\nUser Name=" +
                                             Database().server().user + "\r\nPassword=" +
                                             Database().server().password + "\r\n");
    (*c)->AppendBidStatus(kBid);
    return c;
  }();
  return *core;
}

// The shipment INSERT texts of the export, built by its own conversion from the rated Tail.
std::vector<std::string> ShipmentTexts(const TMessagePump& pump) {
  TestCore& c = Core();
  auto odbc = Database().Connect();
  TODBCStatement lookup(*odbc, true, false);
  TOpenedTable tail(TRaterCore::OpenTable(c->DbfSession, c->RatedFolder + kBid + "Tail", ""));
  // As in the export: probes of the columns the Tail lacks stay silent.
  TFieldNameReportsOff quiet(c->DbfSession);
  TColumnList columns;
  TSql builder(dkOracle);
  std::vector<std::string> texts;
  for (int rc = d4top(tail.get()); rc == kDbOk; rc = d4skip(tail.get(), 1))
    if (ifetch(tail.get(), "zone") != 0)
      texts.push_back(DBFtoSQL(tail.get(), "BidShipments", "BID0000000001", columns, builder, lookup, false, pump));
  return texts;
}

void Report(benchmark::State& state) { bench::ReportPerRow(state, kShipments); }

// The whole export; with the argument 1 the program's message hook (Qt's event processing)
// runs wherever the export handles messages.
void BM_Export(benchmark::State& state) {
  TestCore& c = Core();
  if (state.range(0)) {
    // The program's kind of application; no window is shown.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    EnsureQtApp();
    c.pump = &ProcessMessages;
  } else {
    c.pump = nullptr;
  }
  for (auto _ : state) {
    if (!c->ConvertToSql(kBid)) state.SkipWithError("the export failed");
    state.PauseTiming();
    Database().Empty();
    state.ResumeTiming();
  }
  c.pump = nullptr;
  Report(state);
}

// The same shipment texts through the driver manager directly, in one transaction.
void BM_PlainODBCInserts(benchmark::State& state) {
  const std::vector<std::string> texts = ShipmentTexts([] {});
  auto odbc = Database().Connect();
  for (auto _ : state) {
    if (!bench::PlainInserts(*odbc, texts)) state.SkipWithError("an insert or the commit failed");
    state.PauseTiming();
    Database().Empty();
    state.ResumeTiming();
  }
  Report(state);
}

// The plain loop and the export one after the other in every iteration, so that both see the
// same state of a busy machine; ratio is the export's time over the plain loop's.
void BM_ExportOverPlain(benchmark::State& state) {
  TestCore& c = Core();
  const std::vector<std::string> texts = ShipmentTexts([] {});
  auto odbc = Database().Connect();
  if (state.range(0)) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    EnsureQtApp();
    c.pump = &ProcessMessages;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration plain{}, exported{};
  for (auto _ : state) {
    auto start = Clock::now();
    if (!bench::PlainInserts(*odbc, texts)) state.SkipWithError("an insert or the commit failed");
    plain += Clock::now() - start;
    Database().Empty();
    start = Clock::now();
    if (!c->ConvertToSql(kBid)) state.SkipWithError("the export failed");
    exported += Clock::now() - start;
    Database().Empty();
  }
  c.pump = nullptr;
  const double rows = static_cast<double>(state.iterations()) * kShipments;
  state.counters["plain_us_per_row"] = std::chrono::duration<double, std::micro>(plain).count() / rows;
  state.counters["export_us_per_row"] = std::chrono::duration<double, std::micro>(exported).count() / rows;
  state.counters["ratio"] = std::chrono::duration<double>(exported).count() / std::chrono::duration<double>(plain).count();
}

// The record conversion alone: the Tail's rows into their INSERT texts, nothing executed.
void BM_ShipmentConversion(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ShipmentTexts([] {}));
  Report(state);
}

}  // namespace

// One iteration is one bid of 10,000 shipments; per_row is the figure to compare (median of
// the repetitions; run with --benchmark_enable_random_interleaving=true so they interleave).
BENCHMARK(BM_PlainODBCInserts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->UseRealTime();
BENCHMARK(BM_Export)->ArgName("qt_hook")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->UseRealTime();
BENCHMARK(BM_ExportOverPlain)->ArgName("qt_hook")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ShipmentConversion)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->UseRealTime();

BENCHMARK_MAIN();
