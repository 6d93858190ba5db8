// Statements sent ahead of their results: the worker runs them back to back while the
// interface thread builds the next, and a failure stops it until its diagnostics are read.
#include "odbc/ODBCStatement.h"

#include "odbc/PlatformHooks.h"
#include "odbc/SqlWords.h"

namespace corvanta {

namespace {

auto& dm = ODBCEntryPoints;

bool RanWithoutRows(const std::string& verb) { return verb == "INSERT" || verb == "DELETE" || verb == "UPDATE"; }

bool Ran(std::int32_t rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA; }

}  // namespace

void TODBCStatement::ReleaseTakenFailure() {
  if (!FFailureTaken) return;
  FFailureTaken = false;
  if (FODBC && FODBC->FWorker) FODBC->FWorker->Release();
}

void TODBCStatement::NoteHeldFailure() {
  if (FFailureTaken || !FODBC || !FODBC->FWorker) return;
  // The worker holds right after the failed call, which completed last: the diagnostics are its.
  const std::uint64_t held = FODBC->FWorker->Completed();
  for (std::uint64_t i = FPostHead; i < FPostTail; ++i) {
    const TPostedCall& call = FPostRing[i % kPostDepth];
    if (call.ticket != held) continue;
    if (!Ran(call.rc)) NoteFailure();
    return;
  }
}

bool TODBCStatement::Post(const std::string& sql) {
  if (PostedCount() >= kPostDepth) return false;
  ReleaseTakenFailure();
  TPostedCall& call = FPostRing[FPostTail % kPostDepth];
  call.sql.assign(sql);
  call.ticket = 0;
  call.elapsed = 0;
  const std::string verb = SqlVerb(sql);
  TMyThread* worker = FAllocated && FODBC ? FODBC->Worker() : nullptr;
  if (!RanWithoutRows(verb) || !worker) {
    // Nothing is handed over: what was posted before runs first, and this one here.
    const bool ok = DoSQL(sql);
    call.rc = ok ? SQL_SUCCESS : SQL_ERROR;
    ++FPostTail;
    return true;
  }
  if (PostedCount() == 0 || FPostRing[(FPostTail - 1) % kPostDepth].ticket == 0) {
    // The first of a run, or the first behind one that ran here: whatever the last DoSQL
    // left open is closed, as DoSQL would.
    FODBC->Settle();
    dm.SQLFreeStmt(FStmt, SQL_UNBIND);
    CheckError(dm.SQLFreeStmt(FStmt, SQL_CLOSE));
    FColumns.Clear();
    if (FBindColumns) ReleaseBuffers();
  }
  FLastSQL = sql;
  // A cancel asked for an earlier execution is not this one's, as with DoSQL.
  FCancel = false;
  call.handle = FStmt;
  call.timed = FODBC->FTimeLimit != 0 && FODBC->FLog;
  call.rc = TMyThread::kPending;
  // The call captures its slot only, which stays until its result is taken or dropped.
  TPostedCall* slot = &call;
  call.ticket = worker->Post([slot]() -> std::int32_t {
    const std::uint32_t start = slot->timed ? GetTickCount() : 0;
    slot->rc = dm.SQLExecDirect(slot->handle, reinterpret_cast<SQLCHAR*>(slot->sql.data()), SQL_NTS);
    if (slot->timed) slot->elapsed = GetTickCount() - start;
    return slot->rc;
  }, true);
  ++FPostTail;
  return true;
}

std::size_t TODBCStatement::PostedReady() const {
  const std::uint64_t completed = FODBC && FODBC->FWorker ? FODBC->FWorker->Completed() : 0;
  std::size_t ready = 0;
  for (std::uint64_t i = FPostHead; i < FPostTail; ++i, ++ready) {
    const TPostedCall& call = FPostRing[i % kPostDepth];
    if (call.ticket > completed) break;
  }
  return ready;
}

void TODBCStatement::WaitPosted(std::size_t count) {
  ReleaseTakenFailure();
  std::uint64_t last = 0;
  for (std::uint64_t i = FPostHead; i < FPostTail && i < FPostHead + count; ++i)
    if (FPostRing[i % kPostDepth].ticket != 0) last = FPostRing[i % kPostDepth].ticket;
  if (last == 0) return;
  FODBC->WaitServingWindow(last, [this] {
    if (FCancel) dm.SQLCancel(FStmt);
  });
}

bool TODBCStatement::TakePosted(std::string& sql) {
  if (PostedCount() == 0) {
    sql.clear();
    return false;
  }
  WaitPosted(1);
  TPostedCall& call = FPostRing[FPostHead % kPostDepth];
  ++FPostHead;
  sql.assign(call.sql);
  if (call.ticket == 0) return call.rc == SQL_SUCCESS;
  LogTime(call.elapsed, "DoSQL", call.sql);
  if (Ran(call.rc)) return true;
  // The worker holds: this statement's diagnostics are this call's.
  FFailureTaken = true;
  NoteFailure();
  return false;
}

void TODBCStatement::DropPosted() {
  if (PostedCount() == 0) return;
  if (FODBC) {
    FODBC->FUnseenPosts = true;
    if (FODBC->FWorker) {
      FODBC->FWorker->DropQueued();
      FODBC->Settle();
    }
  }
  FPostHead = FPostTail;
  FFailureTaken = false;
}

}  // namespace corvanta
