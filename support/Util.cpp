/*
 * Puts the program's dBase calls on top of the table engine, turning handles and field names into
 * an OpenTable and a field index. The calls by name resolve both through Lookup each time, while a
 * TField keeps them and falls back to the calls by name when it has none. Both routes meet in the
 * same FieldAccess functions or in the small ...At helpers, which add the reporting of problems.
 * Index creation works on a table opened from its path for that one call, not on a handle. The
 * engine's error texts stop here: callers see 0, kDbError or an empty value.
 */
#include "support/Util.h"

#include <string_view>
#include <utility>
#include <vector>

#include "support/dbase/FieldAccess.h"
#include "support/dbase/Session.h"
#include "support/dbase/TableFiles.h"
#include "support/dbase/TablePaths.h"

namespace corvanta {
namespace {

using dbase::Handles::FindTable;
using dbase::OpenTable;
namespace FieldAccess = dbase::FieldAccess;

// The open table and the field's index, or nullptr when either is missing (a missing
// field is reported by OpenTable::Field).
OpenTable* Lookup(Data4 table, const std::string& field, int& index) {
  OpenTable* t = FindTable(table);
  // A handle without a table also gives -1, so the one test below covers both cases.
  index = t ? t->Field(field) : -1;
  return index < 0 ? nullptr : t;
}

bool IsMemo(const OpenTable& t, int index) {
  const char type = t.table->Field(index).type;
  return type == 'M' || type == 'G';
}

// The list ends at the first entry whose name is null, and a null list gives no specs. A null
// expression becomes "", so no string is built from a null pointer.
std::vector<dbase::TagSpec> Specs(const Tag4Info* tags) {
  std::vector<dbase::TagSpec> specs;
  for (const Tag4Info* t = tags; t && t->name; ++t)
    specs.push_back(dbase::TagSpec{t->name, t->expression ? t->expression : ""});
  return specs;
}

// Common body of CreateIndex and CheckForTag, which differ only in onlyMissing. The session
// supplies the environment and the clock; the table opened here is not registered with it and goes
// away at the return.
int AddTags(Code4 session, const std::string& path, const Tag4Info* tags, bool onlyMissing) {
  dbase::Session* s = dbase::Handles::FindSession(session);
  if (!s) return kDbError;
  dbase::TableOptions options;
  options.clock = s->clock;
  const std::string file = dbase::TablePaths::TableFile(path);
  std::string error;
  auto table = dbase::Table::Open(*s->env, file, options, error);
  if (!table) {
    // An index we cannot read is replaced by a new one holding the listed tags.
    options.openIndex = false;
    table = dbase::Table::Open(*s->env, file, options, error);
  }
  // Also reached with no table when the second open failed, so the null test must come before
  // AddTags.
  if (!table || !table->AddTags(Specs(tags), onlyMissing, error)) return kDbError;
  // Success is reported only after the flush, because the tags count as made only when the writes
  // went through.
  return table->Flush() ? kDbOk : kDbError;
}

}  // namespace

Code4 OpenData() { return dbase::Handles::OpenSession(); }

void CloseData(Code4 session) { dbase::Handles::CloseSession(session); }

Data4 mOpen(Code4 session, const std::string& path, const std::string& tag) {
  dbase::Session* s = dbase::Handles::FindSession(session);
  if (!s) return 0;
  dbase::TableOptions options;
  options.clock = s->clock;
  std::string error;
  // A name with another extension is taken as given when only that file exists.
  std::string file = dbase::TablePaths::TableFile(path);
  if (file != path && !s->env->Exists(file) && s->env->Exists(path)) file = path;
  // Must follow the choice of file above, since the test has to name the table that will really be
  // opened, and must precede the open, so that no second copy of it exists even briefly.
  if (dbase::Handles::FindWithPendingAppends(file)) {
    s->ReportError("the table " + file + " is already open with rows not yet written");
    return 0;
  }
  auto table = dbase::Table::Open(*s->env, file, options, error);
  // An unknown tag fails the whole call. The table has no handle yet at this point, so the caller
  // has nothing to close.
  if (!table || !table->SelectTag(tag)) return 0;
  return dbase::Handles::AddTable(session, std::move(table));
}

namespace {

// Shared by fetch by name and fetch by TField. A false result is passed to MemoUnread with the
// field's index, so the table knows which memo failed.
void FetchAt(OpenTable& t, int index, std::string& out) {
  if (!FieldAccess::Text(*t.table, index, out)) t.MemoUnread(index);
}

void ReplaceAt(OpenTable& t, int index, std::string_view value) {
  // The tests run from cheap to costly: a store of non-empty text, or into a field that is no
  // memo, never asks about unread memos. A non-empty value passes even then, since it cannot be
  // the blank result of a failed read.
  if (value.empty() && IsMemo(t, index) && t.RestsOnUnreadMemo(t.table->Field(index).name)) {
    // A copy of a memo that could not be read: an empty memo in its place would lose the
    // text without a word, so the target takes no more changes.
    t.table->Refuse("the memo of field " + t.table->Field(index).name + " was not stored in " +
                    t.table->Path() + ": the memo it copies could not be read");
    t.ReportProblem();
    return;
  }
  // A number too wide for its field is reported (its asterisks read back as 0).
  if (!FieldAccess::StoreText(*t.table, index, value)) t.ReportProblem();
}

void IReplaceAt(OpenTable& t, int index, std::int32_t value) {
  if (!FieldAccess::StoreInteger(*t.table, index, value)) t.ReportProblem();
}

void DReplaceAt(OpenTable& t, int index, double value) {
  if (!FieldAccess::StoreNumber(*t.table, index, value)) t.ReportProblem();
}

}  // namespace

void fetch(Data4 table, const std::string& field, std::string& out) {
  int index;
  // Lookup sets index on every path, and it is used only when the table pointer is not null, so it
  // is never -1 in FetchAt.
  if (OpenTable* t = Lookup(table, field, index)) FetchAt(*t, index, out);
  else out.clear();
}

bool tfetch(Data4 table, const std::string& field) {
  int index;
  OpenTable* t = Lookup(table, field, index);
  // The null test comes first: without a table or field the result is false and index is not used.
  return t && FieldAccess::Logical(*t->table, index);
}

std::int32_t ifetch(Data4 table, const std::string& field) {
  int index;
  OpenTable* t = Lookup(table, field, index);
  return t ? FieldAccess::Integer(*t->table, index) : 0;
}

double dfetch(Data4 table, const std::string& field) {
  int index;
  OpenTable* t = Lookup(table, field, index);
  return t ? FieldAccess::Number(*t->table, index) : 0.0;
}

void replace(Data4 table, const std::string& field, const std::string& value) {
  int index;
  if (OpenTable* t = Lookup(table, field, index)) ReplaceAt(*t, index, value);
}

void treplace(Data4 table, const std::string& field, bool value) {
  int index;
  if (OpenTable* t = Lookup(table, field, index)) FieldAccess::StoreLogical(*t->table, index, value);
}

void ireplace(Data4 table, const std::string& field, std::int32_t value) {
  int index;
  if (OpenTable* t = Lookup(table, field, index)) IReplaceAt(*t, index, value);
}

void dreplace(Data4 table, const std::string& field, double value) {
  int index;
  if (OpenTable* t = Lookup(table, field, index)) DReplaceAt(*t, index, value);
}

// The parameter name is moved into name_, so the body must look up name_; name itself may be empty
// by then.
TField::TField(Data4 table, std::string name) : table_(table), name_(std::move(name)) {
  // Found without a report: a missing field is reported by the calls by name, per call.
  if (OpenTable* t = FindTable(table)) {
    const int index = t->table->FieldIndex(name_);
    // open_ and index_ are set together or not at all. The calls below test only open_, so a table
    // pointer beside an index of -1 would send them to a field that does not exist.
    if (index >= 0) {
      open_ = t;
      index_ = index;
    }
  }
}

// While open_ is null each call looks the name up again, so a missing field is reported each time.
// open_ is a plain pointer that does not own the table, hence the rule that the table must stay
// open.
void fetch(const TField& f, std::string& out) {
  if (f.open_) FetchAt(*f.open_, f.index_, out);
  else fetch(f.table_, f.name_, out);
}

bool tfetch(const TField& f) {
  return f.open_ ? FieldAccess::Logical(*f.open_->table, f.index_) : tfetch(f.table_, f.name_);
}

std::int32_t ifetch(const TField& f) {
  return f.open_ ? FieldAccess::Integer(*f.open_->table, f.index_) : ifetch(f.table_, f.name_);
}

double dfetch(const TField& f) {
  return f.open_ ? FieldAccess::Number(*f.open_->table, f.index_) : dfetch(f.table_, f.name_);
}

void replace(const TField& f, const std::string& value) {
  if (f.open_) ReplaceAt(*f.open_, f.index_, value);
  else replace(f.table_, f.name_, value);
}

void treplace(const TField& f, bool value) {
  if (f.open_) FieldAccess::StoreLogical(*f.open_->table, f.index_, value);
  else treplace(f.table_, f.name_, value);
}

void ireplace(const TField& f, std::int32_t value) {
  if (f.open_) IReplaceAt(*f.open_, f.index_, value);
  else ireplace(f.table_, f.name_, value);
}

void dreplace(const TField& f, double value) {
  if (f.open_) DReplaceAt(*f.open_, f.index_, value);
  else dreplace(f.table_, f.name_, value);
}

// The key is passed as a C string, so it ends at its first NUL byte.
int seek(Data4 table, const std::string& key) { return d4seek(table, key.c_str()); }

int CreateIndex(Code4 session, const std::string& path, const Tag4Info* tags) {
  return AddTags(session, path, tags, false);
}

int CheckForTag(Code4 session, const std::string& path, const Tag4Info* tags) {
  return AddTags(session, path, tags, true);
}

// The path goes to Repair as given, without the TableFile step that CopyStru applies to both of
// its names. There is no session argument, so the default environment does the file work.
int FixCorruptDbf(const std::string& path, int /*unused*/) {
  std::string error;
  return dbase::TableFiles::Repair(dbase::Env::Default(), path, error) ? kDbOk : kDbError;
}

int CopyStru(const std::string& source, const std::string& target) {
  std::string error;
  return dbase::TableFiles::CopyStructure(dbase::Env::Default(), dbase::TablePaths::TableFile(source),
                                          dbase::TablePaths::TableFile(target), error)
             ? kDbOk
             : kDbError;
}

}  // namespace corvanta
