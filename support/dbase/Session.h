#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/Clock.h"
#include "support/CodeBase.h"
#include "support/dbase/Io.h"
#include "support/dbase/Table.h"

namespace corvanta::dbase {

// One engine session: its settings and where its files come from.
struct Session {
  bool errFieldName = true;
  std::function<void(const std::string&)> report;
  Env* env = &Env::Default();
  std::shared_ptr<const Clock> clock;  // dates table headers; the system clock when null
  int errorCode = 0;                   // kDbError once a damaged file was met (code4errorCode)
  // The last memo that could not be read: a copy of it (the empty text it gave) must not
  // be stored as if it were the memo.
  struct UnreadMemo {
    Data4 table = 0;
    std::uint32_t recno = 0;
    std::string field;  // upper case
  } unreadMemo;

  // Reports a damaged file, a refused open, a failed write or a number too wide for its
  // field whatever code4errFieldName says, and sets errorCode.
  void ReportError(const std::string& message);
};

struct OpenTable;

}  // namespace corvanta::dbase

namespace corvanta {

// A field handle: one field of one open table; it lives as long as the table is open.
struct Field4 {
  dbase::OpenTable* owner;
  int index;
};

}  // namespace corvanta

namespace corvanta::dbase {

// A table behind a handle, with what the handle-level operations keep for it.
struct OpenTable {
  Data4 handle = 0;
  Code4 sessionHandle = 0;
  Session* session = nullptr;
  std::unique_ptr<Table> table;
  std::vector<std::unique_ptr<Field4>> fields;  // by field index, made on first use
  std::string text;                             // the last f4str result

  // The field's index, or -1 (reported to the session when errFieldName is on).
  int Field(std::string_view name) const {
    const int index = table->FieldIndex(name);
    if (index < 0) ReportUnknown(name);
    return index;
  }
  // Reports the table's LastError() to the session, if it has one, and clears it.
  void ReportProblem() {
    if (!table->LastError().empty()) [[unlikely]] ReportLastError();
  }
  // A memo of the current record could not be read (called with the field's index).
  void MemoUnread(int index);
  // Whether storing empty text into the field (name in any case) would copy the memo that
  // could not be read (the source row is still current).
  bool RestsOnUnreadMemo(std::string_view field) const;

 private:
  void ReportUnknown(std::string_view name) const;
  void ReportLastError();
};

// The process's handles: sessions and their open tables. The engine's operations are
// called with bare 32-bit handles, so something must map them; every call comes from one
// thread, as the operations' contract says.
namespace Handles {

Code4 OpenSession();
Session* FindSession(Code4 handle);
// Closes the session's tables (changes written) and the session.
void CloseSession(Code4 handle);

// The handle of a newly opened table of the session; 0 when the session is unknown.
Data4 AddTable(Code4 session, std::unique_ptr<Table> table);
OpenTable* FindTable(Data4 handle);
// An open table of any session on that file (names compared as the file layer does,
// without regard to case) that holds appended rows not yet written; nullptr when none.
OpenTable* FindWithPendingAppends(const std::string& path);
// Writes pending changes and closes; false for an unknown handle or a failed write.
bool CloseTable(Data4 handle);

}  // namespace Handles
}  // namespace corvanta::dbase
