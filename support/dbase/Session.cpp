/*
 * Maps 32-bit handles to sessions and open tables, and carries table errors to the session's
 * callback. One registry of slots serves both: a slot holds a session or a table. Each OpenTable
 * keeps a raw pointer to its session, so tables must be released before the session. The objects
 * sit behind unique_ptr and stay put when the slot vector grows, whereas a Slot pointer is good
 * only until the next Take.
 */
#include "support/dbase/Session.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "support/AsciiCase.h"

namespace corvanta::dbase {
namespace {

// Handles are slot numbers (low 16 bits, from 1) with the slot's generation above them, so
// a lookup is an index and a stale handle of a reused slot is refused.
struct Slot {
  std::uint16_t generation = 0;
  std::unique_ptr<Session> session;
  std::unique_ptr<OpenTable> table;
};

struct Registry {
  std::vector<Slot> slots;
  std::vector<std::size_t> free;

  // Handle 0x00010003 leads to slots[2] and matches while that slot's generation is 1. A free slot
  // can match too, with both pointers null, so callers test the pointer they need.
  Slot* Find(std::uint32_t handle) {
    const std::size_t index = (handle & 0xFFFF);
    if (index == 0 || index > slots.size()) return nullptr;
    Slot& slot = slots[index - 1];
    return slot.generation == (handle >> 16) ? &slot : nullptr;
  }

  // A free slot and its handle; 0 when all 65535 are taken.
  std::uint32_t Take(Slot*& slot) {
    std::size_t index;
    if (!free.empty()) {
      index = free.back();
      free.pop_back();
    } else if (slots.size() < 0xFFFF) {
      slots.emplace_back();
      index = slots.size() - 1;
    } else {
      return 0;
    }
    slot = &slots[index];
    return static_cast<std::uint32_t>(slot->generation) << 16 | static_cast<std::uint32_t>(index + 1);
  }

  void Release(Slot& slot) {
    slot.session.reset();
    slot.table.reset();
    // Raised on release, so handles to the old content stop matching before the slot is taken
    // again.
    ++slot.generation;
    free.push_back(static_cast<std::size_t>(&slot - slots.data()));
  }
};

// Constant-initialised, so that the lookup every call makes needs no first-use check.
constinit Registry registry;

Registry& TheRegistry() { return registry; }

}  // namespace

// Out of line, so that the lookup every field access makes stays small.
[[gnu::noinline, gnu::cold]] void OpenTable::ReportUnknown(std::string_view name) const {
  if (session->errFieldName && session->report)
    session->report("Field name not found: \"" + std::string(name) + "\" in table " + table->Path());
}

void Session::ReportError(const std::string& message) {
  errorCode = kDbError;
  if (report) report(message);
}

[[gnu::noinline, gnu::cold]] void OpenTable::ReportLastError() {
  // Copied, because ClearLastError empties the string that LastError() refers to.
  const std::string message = table->LastError();
  table->ClearLastError();
  session->ReportError(message);
}

void OpenTable::MemoUnread(int index) {
  ReportProblem();
  // Kept as handle, record number and name, not as pointers, so the note stays harmless to look up
  // after the table is closed.
  session->unreadMemo = Session::UnreadMemo{handle, table->RecNo(), AsciiUpper(table->Field(index).name)};
}

bool OpenTable::RestsOnUnreadMemo(std::string_view field) const {
  const Session::UnreadMemo& m = session->unreadMemo;
  // Clearing the damaged memo of its own row is a repair, not a copy.
  if (m.table == 0 || m.table == handle) return false;
  const OpenTable* source = Handles::FindTable(m.table);
  // Once the source table is closed or has moved to another record, empty text no longer counts as
  // a copy of that memo.
  return source && source->table->RecNo() == m.recno && EqualNoCase(m.field, field);
}

namespace Handles {

Code4 OpenSession() {
  Slot* slot = nullptr;
  const std::uint32_t h = TheRegistry().Take(slot);
  if (h != 0) slot->session = std::make_unique<Session>();
  return h;
}

Session* FindSession(Code4 handle) {
  Slot* slot = TheRegistry().Find(handle);
  return slot ? slot->session.get() : nullptr;
}

void CloseSession(Code4 handle) {
  Registry& r = TheRegistry();
  Slot* session = r.Find(handle);
  if (!session || !session->session) return;
  // Releasing a table destroys it, and the Table destructor flushes it. Release adds to the free
  // list but leaves the slot vector's size alone, so the loop stays valid.
  for (Slot& slot : r.slots)
    if (slot.table && slot.table->sessionHandle == handle) r.Release(slot);
  r.Release(*session);
}

Data4 AddTable(Code4 session, std::unique_ptr<Table> table) {
  Registry& r = TheRegistry();
  Session* s = FindSession(session);
  if (!s || !table) return 0;
  Slot* slot = nullptr;
  const std::uint32_t h = r.Take(slot);
  if (h == 0) return 0;
  slot->table = std::make_unique<OpenTable>();
  slot->table->handle = h;
  slot->table->sessionHandle = session;
  slot->table->session = s;
  // Sized while `table` still owns the object; the next line moves it away.
  slot->table->fields.resize(static_cast<std::size_t>(table->FieldCount()));
  slot->table->table = std::move(table);
  return h;
}

OpenTable* FindTable(Data4 handle) {
  Slot* slot = TheRegistry().Find(handle);
  return slot ? slot->table.get() : nullptr;
}

OpenTable* FindWithPendingAppends(const std::string& path) {
  const auto key = [](const std::string& p) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(p, ec);
    return AsciiUpper((ec ? std::filesystem::path(p) : absolute).lexically_normal().string());
  };
  std::string wanted;
  for (Slot& slot : TheRegistry().slots) {
    if (!slot.table || !slot.table->table->PendingAppends()) continue;
    // The path is normalised only when a table with pending rows turns up, so the usual call with
    // none does no path work.
    if (wanted.empty()) wanted = key(path);
    if (key(slot.table->table->Path()) == wanted) return slot.table.get();
  }
  return nullptr;
}

bool CloseTable(Data4 handle) {
  Registry& r = TheRegistry();
  Slot* slot = r.Find(handle);
  if (!slot || !slot->table) return false;
  // Flushed here and not left to the destructor, so that the result can be returned and the
  // message reported while the table still exists.
  const bool ok = slot->table->table->Flush();
  slot->table->ReportProblem();
  r.Release(*slot);
  return ok;
}

}  // namespace Handles
}  // namespace corvanta::dbase
