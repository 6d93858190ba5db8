#include "support/dbase/Session.h"

#include <unordered_map>

namespace corvanta::dbase {
namespace {

struct Registry {
  std::unordered_map<std::uint32_t, std::unique_ptr<Session>> sessions;
  std::unordered_map<std::uint32_t, std::unique_ptr<OpenTable>> tables;
  std::uint32_t next = 1;

  // A handle no session or table holds; never 0.
  std::uint32_t NewHandle() {
    while (next == 0 || sessions.count(next) || tables.count(next)) ++next;
    return next++;
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

int OpenTable::Field(std::string_view name) {
  const int index = table->FieldIndex(name);
  if (index < 0 && session->errFieldName && session->report)
    session->report("Field name not found: \"" + std::string(name) + "\" in table " + table->Path());
  return index;
}

namespace Handles {

Code4 OpenSession() {
  Registry& r = TheRegistry();
  const std::uint32_t h = r.NewHandle();
  r.sessions.emplace(h, std::make_unique<Session>());
  return h;
}

Session* FindSession(Code4 handle) {
  Registry& r = TheRegistry();
  const auto it = r.sessions.find(handle);
  return it == r.sessions.end() ? nullptr : it->second.get();
}

void CloseSession(Code4 handle) {
  Registry& r = TheRegistry();
  if (!r.sessions.count(handle)) return;
  for (auto it = r.tables.begin(); it != r.tables.end();) {
    if (it->second->sessionHandle == handle) {
      it = r.tables.erase(it);
    } else {
      ++it;
    }
  }
  r.sessions.erase(handle);
}

Data4 AddTable(Code4 session, std::unique_ptr<Table> table) {
  Registry& r = TheRegistry();
  Session* s = FindSession(session);
  if (!s || !table) return 0;
  auto entry = std::make_unique<OpenTable>();
  entry->sessionHandle = session;
  entry->session = s;
  entry->fields.resize(static_cast<std::size_t>(table->FieldCount()));
  entry->table = std::move(table);
  const std::uint32_t h = r.NewHandle();
  r.tables.emplace(h, std::move(entry));
  return h;
}

OpenTable* FindTable(Data4 handle) {
  Registry& r = TheRegistry();
  const auto it = r.tables.find(handle);
  return it == r.tables.end() ? nullptr : it->second.get();
}

bool CloseTable(Data4 handle) {
  Registry& r = TheRegistry();
  const auto it = r.tables.find(handle);
  if (it == r.tables.end()) return false;
  const bool ok = it->second->table->Flush();
  r.tables.erase(it);
  return ok;
}

}  // namespace Handles
}  // namespace corvanta::dbase
