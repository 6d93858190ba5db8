/*
 * Maps the plain C-style calls onto the table and session objects behind the handles. A call first
 * looks its handle up and gives a neutral or error value when the lookup fails. The moving calls
 * share one path, which runs the table operation, translates its result and then lets the table
 * report a problem. Field handles and the text of f4str live in the open table, whereas a field
 * list is a separate block that the caller frees.
 */
#include "support/CodeBase.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/dbase/FieldAccess.h"
#include "support/dbase/Session.h"
#include "support/dbase/TablePaths.h"

namespace corvanta {
namespace {

using dbase::Handles::FindTable;
using dbase::MoveResult;
using dbase::OpenTable;

// Error leaves the switch and shares the final return, so a value outside the listed cases gives
// kDbError too.
int ToResult(MoveResult r) {
  switch (r) {
    case MoveResult::Ok: return kDbOk;
    case MoveResult::After: return kDbAfter;
    case MoveResult::Eof: return kDbEof;
    case MoveResult::Bof: return kDbBof;
    case MoveResult::Error: break;
  }
  return kDbError;
}

// Runs one operation for the moving calls. ReportProblem comes after the operation, because only
// then can the table hold a problem from it, and it is called whatever the result.
template <typename Op>
int Move(Data4 handle, Op op) {
  OpenTable* t = FindTable(handle);
  if (!t) return kDbError;
  const int result = ToResult(op(*t->table));
  t->ReportProblem();
  return result;
}

}  // namespace

int d4top(Data4 table) {
  return Move(table, [](dbase::Table& t) { return t.Top(); });
}

int d4skip(Data4 table, std::int32_t count) {
  return Move(table, [count](dbase::Table& t) { return t.Skip(count); });
}

int d4bottom(Data4 table) {
  return Move(table, [](dbase::Table& t) { return t.Bottom(); });
}

int d4go(Data4 table, std::int32_t recno) {
  // A negative number cast straight to unsigned would become a huge row number (-1 gives
  // 4294967295), so zero and below are passed as row 0.
  return Move(table, [recno](dbase::Table& t) { return t.Go(recno > 0 ? static_cast<std::uint32_t>(recno) : 0); });
}

std::int32_t d4recNo(Data4 table) {
  OpenTable* t = FindTable(table);
  return t ? static_cast<std::int32_t>(t->table->RecNo()) : 0;
}

int d4seek(Data4 table, const char* key) {
  return Move(table, [key](dbase::Table& t) { return t.Seek(key ? key : ""); });
}

int d4seekNext(Data4 table, const char* key) {
  return Move(table, [key](dbase::Table& t) { return t.SeekNext(key ? key : ""); });
}

int d4appendBlank(Data4 table) {
  OpenTable* t = FindTable(table);
  if (!t) return kDbError;
  const bool ok = t->table->AppendBlank();
  t->ReportProblem();
  return ok ? kDbOk : kDbError;
}

int d4delete(Data4 table) {
  OpenTable* t = FindTable(table);
  return t && t->table->Delete() ? kDbOk : kDbError;
}

int d4pack(Data4 table) {
  OpenTable* t = FindTable(table);
  if (!t) return kDbError;
  const bool ok = t->table->Pack();
  t->ReportProblem();
  return ok ? kDbOk : kDbError;
}

int d4close(Data4 table) { return dbase::Handles::CloseTable(table) ? kDbOk : kDbError; }

std::int16_t d4numFields(Data4 table) {
  OpenTable* t = FindTable(table);
  return t ? static_cast<std::int16_t>(t->table->FieldCount()) : 0;
}

// Gets its block in two passes: the first adds up the name lengths, the second fills in entries
// and names. With fields ID and NAME the block holds 3 entries and 3 + 5 = 8 bytes of text,
// terminators included.
Field4Info* d4fieldInfo(Data4 table) {
  OpenTable* t = FindTable(table);
  if (!t) return nullptr;
  const dbase::Table& tab = *t->table;
  const std::size_t n = static_cast<std::size_t>(tab.FieldCount());
  std::size_t names = 0;
  for (std::size_t i = 0; i < n; ++i) names += tab.Field(static_cast<int>(i)).name.size() + 1;
  // One block: the entries, then the names they point to, so one free gives it all back.
  const std::size_t entries = (n + 1) * sizeof(Field4Info);
  // calloc matters here: the entry after the last field is never written, and its zeroed name is
  // the nullptr that ends the list.
  auto* block = static_cast<char*>(std::calloc(1, entries + names));
  if (!block) return nullptr;
  auto* info = reinterpret_cast<Field4Info*>(block);
  char* text = block + entries;
  // text moves past each name and its terminator, in step with the sizes summed above; the two
  // loops must count alike or the copy overruns the block.
  for (std::size_t i = 0; i < n; ++i) {
    const dbase::DbfField& f = tab.Field(static_cast<int>(i));
    std::memcpy(text, f.name.c_str(), f.name.size() + 1);
    info[i] = Field4Info{text, f.type, static_cast<std::uint16_t>(f.length), static_cast<std::uint16_t>(f.decimals),
                         static_cast<std::uint16_t>((f.flags & 0x02) ? 1 : 0)};
    text += f.name.size() + 1;
  }
  return info;
}

int d4fieldNumber(Data4 table, const char* name) {
  OpenTable* t = FindTable(table);
  // Field counts from 0 and is negative for a missing name, so adding 1 gives both the 1-based
  // position and the 0 for none.
  return t ? t->Field(name ? name : "") + 1 : 0;
}

Field4* d4field(Data4 table, const char* name) {
  OpenTable* t = FindTable(table);
  if (!t) return nullptr;
  const int index = t->Field(name ? name : "");
  if (index < 0) return nullptr;
  auto& slot = t->fields[static_cast<std::size_t>(index)];
  // The handle is made on the first request and kept in the table's slot, so later calls for the
  // same field give the same pointer. The table owns it; callers must not free it.
  if (!slot) slot = std::make_unique<Field4>(Field4{t, index});
  return slot.get();
}

const char* f4str(Field4* field) {
  if (!field) return "";
  OpenTable& t = *field->owner;
  // The text goes into the table's own buffer, which keeps the returned pointer usable after the
  // call. When RawText fails, MemoUnread is told which field it was.
  if (!dbase::FieldAccess::RawText(*t.table, field->index, t.text)) t.MemoUnread(field->index);
  return t.text.c_str();
}

char f4type(Field4* field) { return field ? field->owner->table->Field(field->index).type : 0; }

const char* d4fileName(Data4 table) {
  OpenTable* t = FindTable(table);
  return t ? t->table->Path().c_str() : "";
}

std::int32_t d4recCount(Data4 table) {
  OpenTable* t = FindTable(table);
  return t ? static_cast<std::int32_t>(t->table->RecordCount()) : -1;
}

int d4deleted(Data4 table) {
  OpenTable* t = FindTable(table);
  return t && t->table->Deleted() ? 1 : 0;
}

// Copies the field list into specs while choosing the version byte, then makes the table, adds its
// tags and only then registers a handle, so a caller gets no handle to a table whose tags failed.
Data4 d4create(Code4 session, const char* path, const Field4Info* fields, const Tag4Info* tags) {
  dbase::Session* s = dbase::Handles::FindSession(session);
  if (!s || !path || !fields) return 0;
  std::vector<dbase::FieldSpec> specs;
  std::uint8_t version = 0x03;
  for (const Field4Info* f = fields; f->name; ++f) {
    specs.push_back(dbase::FieldSpec{f->name, f->type, f->len, f->dec});
    // Folds a lower case type letter to upper case for the version tests only; the spec keeps the
    // letter as given.
    const char type = static_cast<char>(f->type >= 'a' && f->type <= 'z' ? f->type - 32 : f->type);
    if (type == 'I' || type == 'B' || type == 'T' || type == 'Y') version = 0x30;
    if (type == 'M' && version == 0x03) version = 0xF5;
  }
  dbase::TableOptions options;
  options.clock = s->clock;
  std::string error;
  auto table = dbase::Table::Create(*s->env, dbase::TablePaths::TableFile(path), version, 0x03, specs, options, error);
  if (!table) return 0;
  std::vector<dbase::TagSpec> tagSpecs;
  for (const Tag4Info* t = tags; t && t->name; ++t) tagSpecs.push_back(dbase::TagSpec{t->name, t->expression ? t->expression : ""});
  if (!tagSpecs.empty() && !table->AddTags(tagSpecs, false, error)) return 0;
  return dbase::Handles::AddTable(session, std::move(table));
}

int code4errFieldName(Code4 session, int on) {
  dbase::Session* s = dbase::Handles::FindSession(session);
  if (!s) return 0;
  const int previous = s->errFieldName ? 1 : 0;
  s->errFieldName = on != 0;
  return previous;
}

int code4errorCode(Code4 session, int code) {
  dbase::Session* s = dbase::Handles::FindSession(session);
  if (!s) return kDbError;
  const int previous = s->errorCode;
  s->errorCode = code;
  return previous;
}

void code4setErrorCallback(Code4 session, std::function<void(const std::string& message)> report) {
  if (dbase::Session* s = dbase::Handles::FindSession(session)) s->report = std::move(report);
}

void code4setClock(Code4 session, std::shared_ptr<const Clock> clock) {
  if (dbase::Session* s = dbase::Handles::FindSession(session)) s->clock = std::move(clock);
}

void code4setEnv(Code4 session, dbase::Env* env) {
  // The session keeps just the pointer, and null is replaced here so that d4create can dereference
  // env without a test.
  if (dbase::Session* s = dbase::Handles::FindSession(session)) s->env = env ? env : &dbase::Env::Default();
}

// Must stay paired with the calloc in d4fieldInfo; the names lie in the same block and must not be
// freed on their own.
void u4freeDefault(void* block) { std::free(block); }

void CodeBaseFree(void* block) { u4freeDefault(block); }

}  // namespace corvanta
