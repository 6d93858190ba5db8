#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The dBase engine's operations, as the program calls them: plain functions on 32-bit
// handles and zero-terminated texts. The tables behind the handles are FoxPro-layout
// ".dbf" files with an optional ".fpt" memo and ".cdx" compound index (support/dbase/).
// Every call comes from one thread (the interface thread). A table has one handle at a
// time: a second handle on an open table would not see the first one's appends.
// A damaged file never passes for a shorter table or an empty value: a move that meets a
// damaged tag or record gives kDbError, and a memo that cannot be read gives "" and sets
// the session's error code; both are reported through the session's error callback.

namespace corvanta {

class Clock;
namespace dbase {
class Env;
}

using Code4 = std::uint32_t;  // a session handle; 0 = none
using Data4 = std::uint32_t;  // a table handle; 0 = none
struct Field4;                // a field handle is Field4*; nullptr = none

// Results of the moving operations. Callers only test for kDbOk.
inline constexpr int kDbOk = 0;        // a row is current after the call
inline constexpr int kDbAfter = 2;     // seek: no row has the key; the row after it is current
inline constexpr int kDbEof = 3;       // moved past the last row (or the table is empty)
inline constexpr int kDbBof = 4;       // moved before the first row
inline constexpr int kDbError = -1;    // bad handle, damaged file or failed write

// One record of a tag list; a record of all zeros ends the list.
struct Tag4Info {
  const char* name;         // tag name, up to 10 characters
  const char* expression;   // xBase key expression
  const char* filter;       // always nullptr (no FOR filters)
  std::int16_t unique;      // 0 or 1
  std::int16_t descending;  // 0 or 1
};

// One entry of a field list. d4fieldInfo gives an engine-allocated array of them ended by
// an entry whose name is nullptr; give it back with CodeBaseFree (or u4freeDefault).
// d4create takes the same layout as the description of the table to make.
struct Field4Info {
  const char* name;    // field name as stored (upper case in files FoxPro wrote)
  char type;           // C N F L D M I B T Y
  std::uint16_t len;   // width in bytes
  std::uint16_t dec;   // decimal places
  std::uint16_t nulls; // 1 when the field takes nulls (Visual FoxPro), else 0
};

// --- Moving and finding. Each takes the table handle; 0 or an unknown handle gives kDbError.
// Before a move the current row's changes are written. A tag or record that cannot be read
// gives kDbError (reported), never kDbEof or kDbAfter; no row is current afterwards.

// First row in the selected tag's order (natural order without a tag); kDbEof when empty.
int d4top(Data4 table);
// Moves `count` rows on (negative: back); kDbEof past the end, kDbBof before the start.
int d4skip(Data4 table, std::int32_t count);
// Last row in tag order; kDbEof when empty.
int d4bottom(Data4 table);
// Makes row `recno` (1-based, natural numbering) current; kDbEof when there is no such row.
int d4go(Data4 table, std::int32_t recno);
// The current row's number (0 when none); d4go returns to it.
std::int32_t d4recNo(Data4 table);
// Seeks the key text in the selected tag; kDbOk when a row has that key (a shorter text
// matches as a prefix of the key). On a numeric tag the text is the number's decimal text.
// kDbAfter: the next key's row is current; kDbEof: no key follows; kDbError: no tag selected.
int d4seek(Data4 table, const char* key);
// The next row (in tag order) with the same key as the current row; when the current row
// does not have the key, the same as d4seek.
int d4seekNext(Data4 table, const char* key);

// --- Changing.

// Appends an empty row (blanks, with every index tag updated) and makes it current.
int d4appendBlank(Data4 table);
// Marks the current row deleted (it stays visible until d4pack).
int d4delete(Data4 table);
// Removes the rows marked deleted, renumbers the rest and rebuilds every tag; the memo
// file is left as it is. The table is positioned on no row afterwards.
int d4pack(Data4 table);
// Writes pending changes and closes the table; the handle is no longer valid.
int d4close(Data4 table);

// --- Structure.

std::int16_t d4numFields(Data4 table);
// The field list (see Field4Info); nullptr for a bad handle.
Field4Info* d4fieldInfo(Data4 table);
// 1-based position of the field (name matched without regard to case), 0 when the table
// lacks it (reported through the session's error callback when code4errFieldName is on).
int d4fieldNumber(Data4 table, const char* name);
// The field's handle, valid while the table is open; nullptr when the table lacks it
// (reported as for d4fieldNumber).
Field4* d4field(Data4 table, const char* name);
// The current row's value as stored, blank-padded to the field's width (blanks when no
// row is current). Binary fields (I, B, T, Y) give their text as fetch gives it and a
// memo field gives its memo text, so that replace() takes them back unchanged. The text
// stays valid until the next f4str on the same table. A memo that cannot be read gives ""
// and is reported (see code4errorCode); replace() refuses to store that "" as the memo of
// another table's row while the damaged row is current: the target then takes no further
// changes (its calls give kDbError), so a copy never loses the text without a word.
const char* f4str(Field4* field);
// The field's type letter; 0 for nullptr.
char f4type(Field4* field);
// The table's file name as opened (with its folder and ".dbf"); "" for a bad handle.
const char* d4fileName(Data4 table);
// Number of rows in the table, deleted ones included (not an original operation; tools and
// tests use it). -1 for a bad handle.
std::int32_t d4recCount(Data4 table);
// 1 when the current row is marked deleted, else 0 (not an original operation).
int d4deleted(Data4 table);

// Creates (or replaces) a table from a field list ended by a nullptr name, with the tags
// of an optional tag list, and opens it in natural order. The version byte follows from
// the fields: 0x30 (Visual FoxPro) when any is I, B, T or Y; else 0xF5 (FoxPro 2.x) when
// any is M; else 0x03. Not an original operation: tools and tests make tables with it.
// 0 when the table cannot be made.
Data4 d4create(Code4 session, const char* path, const Field4Info* fields, const Tag4Info* tags);

// --- Session.

// 0 switches off the report of unknown field names, 1 switches it on (the default). Gives
// the previous setting.
int code4errFieldName(Code4 session, int on);
// Sets the function that reports errors of the session: unknown field names while
// code4errFieldName is on (the message names the field and the table), and always damaged
// files (a tag, record or memo that cannot be read; a copy refused because of one), failed
// writes and numbers too wide for their field (stored as asterisks, which read back as 0).
// Without one, reports are dropped. The program sends them to its status writer.
void code4setErrorCallback(Code4 session, std::function<void(const std::string& message)> report);
// The session's error code: kDbError once a damaged file was met (a tag, record or memo
// that could not be read), a write failed or a number did not fit its field, else 0.
// Sets it to `code` and gives the previous one, so a caller that must know a read or a
// store was whole clears it first (code4errorCode(s, 0)) and tests it after. Not an original operation. kDbError for an unknown session.
int code4errorCode(Code4 session, int code);
// The clock that dates the headers of the tables the session writes; null: the system clock.
// Not an original operation: the program hands the session the clock it was handed.
void code4setClock(Code4 session, std::shared_ptr<const Clock> clock);
// The file layer under every file the session opens from now on; null: the real file
// system. The caller keeps it alive until the session closes. Not an original operation.
void code4setEnv(Code4 session, dbase::Env* env);

// Frees a block the engine allocated (a field list). nullptr is ignored.
void u4freeDefault(void* block);
// The program's own: gives a block the engine allocated back through u4freeDefault.
void CodeBaseFree(void* block);

}  // namespace corvanta
