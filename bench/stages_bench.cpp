// Throughput of the expansion and the rating stage on a portfolio bid of 10,000 and of
// 100,000 received shipments (the sample bid's shipments over and over, written through our
// engine), on the core with the stand-in rating engine and the real file system.
// Expansion counts received rows per second, rating every row of the expanded Tail. The core
// has the program's message hook (Qt's event processing, offscreen), which it runs at most
// every 10 ms as in the program, and the program's status memo: a hidden text widget set up
// as the window's, which the progress lines go to.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <cstdlib>
#include <memory>
#include <string>

#include "rater/MemoLines.h"
#include "rater/ProcessMessages.h"
#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "support/FileSys.h"
#include "support/OpenedTable.h"
#include "support/Util.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/TempProgramFolder.h"
#include "tools/SampleBid.h"
#include "tools/SampleData.h"

using namespace corvanta;
using namespace corvanta::bidtables;

namespace {

const std::string kBid = "bench";

// A core on a program folder of its own, started as start-up does, with the bids of both
// sizes written once: received (for the expansion) and expanded (for the rating).
struct Bench {
  Bench() {
    std::string error;
    if (!sample::MakeDataFolder(folder.DataFolder(), error)) throw std::runtime_error(error);
    TCoreSeams seams;
    seams.ProgramFolder = folder.path();
    seams.Dialogs = std::make_shared<test::ScriptedDialogs>();
    // As the window sets up its memo (it starts hidden).
    memo.setLineWrapMode(QPlainTextEdit::NoWrap);
    memo.setUndoRedoEnabled(false);
    memo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    seams.Memo = std::make_shared<TMemoLines>(&memo);
    seams.MessagePump = &ProcessMessages;
    core = std::make_unique<TRaterCore>(std::move(seams));
    core->SetCostModelDefaults();
    core->OpenDbfSession();
    core->SetWorkFolders();
    core->EnsureIndexes();
    core->MakeFolders();
    core->OpenLog();
    if (!core->StartEngine()) throw std::runtime_error("no rating engine");
  }

  // The received bid of `rows` shipments in folder + "r<rows>/", and its expanded Tail in
  // folder + "x<rows>/"; made at the first call.
  void Prepare(int rows) {
    const std::string received = Received(rows);
    if (FileSys::DirectoryExists(received)) return;
    sample::Table tail = sample::TailTable(kBid);
    const std::vector<sample::Row> one = tail.rows;
    tail.rows.clear();
    for (int i = 0; i < rows; ++i) tail.rows.push_back(one[static_cast<std::size_t>(i) % one.size()]);
    FileSys::MakeDirs(received);
    {
      sample::Session session;
      std::string error;
      if (!sample::WriteTable(session, received, sample::HeadTable(kBid), error) ||
          !sample::WriteTable(session, received, tail, error))
        throw std::runtime_error(error);
    }
    Place(received);
    core->ExpandShipments(kBid);
    FileSys::MakeDirs(Expanded(rows));
    for (const char* suffix : {kHeadDbf, kHeadFpt, kTailDbf})
      FileSys::CopyFile(BidFile(core->RecvFolder, kBid, suffix), BidFile(Expanded(rows), kBid, suffix), false);
  }
  // Copies a bid's tables into the receive folder.
  void Place(const std::string& from) {
    for (const char* suffix : {kHeadDbf, kHeadFpt, kTailDbf})
      FileSys::CopyFile(BidFile(from, kBid, suffix), BidFile(core->RecvFolder, kBid, suffix), false);
  }
  int TailRows() {
    TOpenedTable t(mOpen(core->DbfSession, BidFile(core->RecvFolder, kBid, kTailDbf), ""));
    return t ? d4recCount(t.get()) : 0;
  }
  std::string Received(int rows) const { return folder / ("r" + std::to_string(rows) + "/"); }
  std::string Expanded(int rows) const { return folder / ("x" + std::to_string(rows) + "/"); }

  test::TempProgramFolder folder;
  QPlainTextEdit memo;
  std::unique_ptr<TRaterCore> core;
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

void BM_ExpandShipments(benchmark::State& state) {
  Bench& b = Shared();
  const int rows = static_cast<int>(state.range(0));
  b.Prepare(rows);
  for (auto _ : state) {
    state.PauseTiming();
    b.Place(b.Received(rows));
    state.ResumeTiming();
    b.core->ExpandShipments(kBid);
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows) * state.iterations(),
                                                benchmark::Counter::kIsRate);
  state.counters["rows after"] = b.TailRows();
}

void BM_RateShipments(benchmark::State& state) {
  Bench& b = Shared();
  const int received = static_cast<int>(state.range(0));
  b.Prepare(received);
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.Place(b.Expanded(received));
    rows = b.TailRows();
    state.ResumeTiming();
    b.core->RateShipments(kBid);
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows) * state.iterations(),
                                                benchmark::Counter::kIsRate);
  state.counters["rows"] = rows;
}

}  // namespace

BENCHMARK(BM_ExpandShipments)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RateShipments)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  // The program's kind of application for its message hook; no window is shown.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
