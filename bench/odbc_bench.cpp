// The export's cost per row: single-row INSERT texts through TODBCStatement::DoSQL (worker
// thread, verb rules, column description), with and without the program's hooks (its wait in
// Qt's event loop), beside the same texts through a plain ODBC loop on the calling thread,
// all in one transaction against a private MariaDB. The benchmarks run interleaved, seven
// rounds by default. The closing lines give each median per row and its ratio to the plain
// loop's, and last the figure to go by: paired rounds (blocks of 500 rows each way, back to
// back, in alternating order), the median of their ratios of wall time and of processor
// time of the whole process (all threads), with the 10th to 90th percentile, for DoSQL and
// for the statements posted ahead of their results, as the export sends its shipments.
//
//   bench/odbc_bench            starts a private server of its own (scripts/start-mariadb)
//   ODBCINI=... bench/odbc_bench  uses the server whose odbc.ini ODBCINI names
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/resource.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchServer.h"
#include "bench/RowBench.h"
#include "odbc/ODBC.h"
#include "odbc/ODBCStatement.h"
#include "odbc/sql.h"
#include "rater/ProcessMessages.h"
#include "testsupport/MariaDb.h"
#include "testsupport/TempDir.h"

using namespace corvanta;
using namespace corvanta::test;

namespace {

constexpr int kRows = 10000;

// The benchmark's database, for the whole run.
class BenchDatabase {
 public:
  std::unique_ptr<TODBC> Connect(TODBCHooks hooks = {}) const {
    auto odbc = std::make_unique<TODBC>(std::move(hooks));
    if (!odbc->Connect("", db_.server().user, db_.server().password, db_.Name(), true, "MariaDB Unicode",
                       "SERVER=127.0.0.1;PORT=" + std::to_string(db_.server().port)))
      throw std::runtime_error("cannot connect to the benchmark database");
    return odbc;
  }
  void Empty() const { db_.Admin("TRUNCATE TABLE BidShipments"); }

 private:
  bench::BenchServer db_{"bench_odbc"};
};

BenchDatabase& Database() {
  static BenchDatabase db;
  return db;
}

// Shipment rows as the export builds them: quoted values, numbers converted by the database.
const std::vector<std::string>& InsertTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    TSql sql(dkOracle);
    for (int i = 1; i <= kRows; ++i) {
      sql.Clear(false);
      sql.AddField("market", i % 3 == 0 ? "D" : "S", true);
      sql.AddField("svc_level", std::to_string(i % 6), true);
      sql.AddField("letter", i % 2 ? "1" : "0", true);
      sql.AddField("svc_code", std::to_string(100 + i % 40), true);
      sql.AddField("svc_desc", "Expedited Parcel", true);
      sql.AddField("tot_pcs", std::to_string(1 + i % 9), true);
      sql.AddField("tot_wgt", std::to_string(i % 70) + ".5", true);
      sql.AddField("postal", "K1A0B1", true);
      sql.AddField("city", "O'Hare", true);
      sql.AddField("ctry_code", "CA", true);
      sql.AddField("tot_charge", "12.34", true);
      sql.AddField("zone", std::to_string(i % 12), true);
      sql.AddField("bid_link", "BID0000000001", true);
      out.push_back(sql.BuildInsert("Insert into BidShipments", "Values", ""));
    }
    return out;
  }();
  return texts;
}

void Report(benchmark::State& state) { bench::ReportPerRow(state, kRows); }

// Processor time of the whole process (all threads) per row, beside the calling thread's
// that the library reports.
void ReportCpu(benchmark::State& state, double cpuSeconds) {
  state.counters["process_cpu_per_row"] = benchmark::Counter(
      cpuSeconds / (static_cast<double>(state.iterations()) * kRows) * 1e6);
}

// The program's hooks: its message pump and its wait in Qt's event loop.
TODBCHooks ProgramHooks() { return TODBCHooks{&ProcessMessages, {}, WindowMessageWait()}; }

// Processor seconds of the whole process so far, all threads.
double ProcessCpu() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& v) { return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// The ratios of every paired round of the run, wall time and processor time over the plain
// loop's: [0] DoSQL, [1] posted ahead of the results as the export posts its shipments.
std::vector<double> gPairedWall[2], gPairedCpu[2];

void BM_DoSQLInserts(benchmark::State& state) {
  const auto& texts = InsertTexts();
  TODBCHooks hooks;
  if (state.range(1) != 0) hooks = ProgramHooks();
  auto odbc = Database().Connect(std::move(hooks));
  double cpu = 0;
  for (auto _ : state) {
    const double start = ProcessCpu();
    TODBCStatement writer(*odbc, false, state.range(0) != 0);
    for (const std::string& text : texts)
      if (!writer.DoSQL(text)) state.SkipWithError("an insert failed");
    if (!odbc->EndTransaction(true)) state.SkipWithError("commit failed");
    cpu += ProcessCpu() - start;
    state.PauseTiming();
    Database().Empty();
    state.ResumeTiming();
  }
  Report(state);
  ReportCpu(state, cpu);
}

void BM_PlainODBCInserts(benchmark::State& state) {
  const auto& texts = InsertTexts();
  auto odbc = Database().Connect();
  double cpu = 0;
  for (auto _ : state) {
    const double start = ProcessCpu();
    if (!bench::PlainInserts(*odbc, texts)) state.SkipWithError("an insert or the commit failed");
    cpu += ProcessCpu() - start;
    state.PauseTiming();
    Database().Empty();
    state.ResumeTiming();
  }
  Report(state);
  ReportCpu(state, cpu);
}

// Paired rounds on one connection: a block of rows through the plain loop and the next block
// through DoSQL (posted 0) or posted ahead of their results (posted 1) with the program's
// hooks, in alternating order, so that both meet the same load of the machine; "ratio" and
// "cpu_ratio" are the medians of the rounds' ratios.
void BM_PairedRounds(benchmark::State& state) {
  constexpr std::size_t kBlock = 500;
  const bool posted = state.range(0) != 0;
  const auto& texts = InsertTexts();
  auto odbc = Database().Connect(ProgramHooks());
  auto& dm = ODBCEntryPoints;
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios, cpuRatios;
  struct Spent {
    double wall, cpu;
  };
  for (auto _ : state) {
    TODBCStatement writer(*odbc, false, false);
    SQLHSTMT statement = nullptr;
    dm.SQLAllocHandle(SQL_HANDLE_STMT, odbc->Conn(), &statement);
    auto plain = [&](std::size_t from) {
      const auto start = Clock::now();
      const double cpu = ProcessCpu();
      for (std::size_t i = from; i < from + kBlock; ++i) {
        if (!SQLSucceeded(dm.SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(texts[i].c_str())),
                                           SQL_NTS)))
          state.SkipWithError("an insert failed");
        dm.SQLFreeStmt(statement, SQL_CLOSE);
      }
      return Spent{std::chrono::duration<double>(Clock::now() - start).count(), ProcessCpu() - cpu};
    };
    auto threaded = [&](std::size_t from) {
      const auto start = Clock::now();
      const double cpu = ProcessCpu();
      if (posted) {
        std::string text;
        // As the export does: with the queue full, wait for half of it, take what is in.
        for (std::size_t i = from; i < from + kBlock; ++i) {
          if (writer.PostedCount() >= TODBCStatement::kPostDepth) writer.WaitPosted(TODBCStatement::kPostDepth / 2);
          for (std::size_t ready = writer.PostedReady(); ready > 0; --ready)
            if (!writer.TakePosted(text)) state.SkipWithError("an insert failed");
          writer.Post(texts[i]);
        }
        while (writer.PostedCount() > 0)
          if (!writer.TakePosted(text)) state.SkipWithError("an insert failed");
      } else {
        for (std::size_t i = from; i < from + kBlock; ++i)
          if (!writer.DoSQL(texts[i])) state.SkipWithError("an insert failed");
      }
      return Spent{std::chrono::duration<double>(Clock::now() - start).count(), ProcessCpu() - cpu};
    };
    for (std::size_t from = 0, round = 0; from + 2 * kBlock <= texts.size(); from += 2 * kBlock, ++round) {
      Spent a, b;
      if (round % 2) {
        a = plain(from);
        b = threaded(from + kBlock);
      } else {
        b = threaded(from);
        a = plain(from + kBlock);
      }
      ratios.push_back(b.wall / a.wall);
      gPairedWall[posted].push_back(ratios.back());
      if (a.cpu > 0) {
        cpuRatios.push_back(b.cpu / a.cpu);
        gPairedCpu[posted].push_back(cpuRatios.back());
      }
    }
    if (!odbc->EndTransaction(true)) state.SkipWithError("commit failed");
    dm.SQLFreeHandle(SQL_HANDLE_STMT, statement);
    state.PauseTiming();
    Database().Empty();
    state.ResumeTiming();
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  };
  state.counters["ratio"] = median(ratios);
  state.counters["cpu_ratio"] = median(cpuRatios);
  Report(state);
}

// Keeps each median per row and prints it with its ratio to the plain loop's at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.aggregate_name == "median" && !run.counters.count("ratio") && run.counters.count("per_row"))
        medians_[run.run_name.str()] = run.counters.at("per_row");
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double plain = 0;
    for (const auto& [name, perRow] : medians_)
      if (name.starts_with("BM_PlainODBCInserts")) plain = perRow;
    for (const auto& [name, perRow] : medians_)
      std::printf("%-45s %7.1f us per row  %.3f x the plain loop\n", name.c_str(), perRow * 1e6,
                  plain > 0 ? perRow / plain : 0.0);
    auto line = [](const char* how, const char* what, std::vector<double> v) {
      if (v.empty()) return;
      std::sort(v.begin(), v.end());
      auto at = [&](double q) { return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)]; };
      std::printf("paired rounds, %s with the program's hooks / plain loop, %-10s %.3f x (p10 %.3f, p90 %.3f, %zu rounds)\n",
                  how, what, at(0.5), at(0.1), at(0.9), v.size());
    };
    const char* const hows[] = {"DoSQL", "posted"};
    for (int i = 0; i < 2; ++i) {
      line(hows[i], "wall time:", gPairedWall[i]);
      line(hows[i], "CPU:", gPairedCpu[i]);
    }
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

// One iteration is 10,000 rows; per_row is the figure to compare (median of the rounds).
// DoSQL's arguments: plain 0 the export's writer statement (negotiated cursor), 1 a plain
// handle; hook 1 with the program's message hook installed.
BENCHMARK(BM_PlainODBCInserts)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DoSQLInserts)
    ->ArgNames({"plain", "hook"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_PairedRounds)->ArgName("posted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv) {
  // The program's hook runs in the program's kind of application; no window is shown.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // Interleaved rounds unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=7", interleave = "--benchmark_enable_random_interleaving=true";
  auto given = [&](const char* flag) {
    return std::any_of(argv + 1, argv + argc, [&](const char* a) { return std::string(a).starts_with(flag); });
  };
  if (!given("--benchmark_repetitions")) args.push_back(repetitions.data());
  if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
