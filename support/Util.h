#pragma once
#include <cstdint>
#include <string>

#include "support/CodeBase.h"

// The dBase utility operations: sessions, opening tables, field values in the program's
// own forms, seeks, index creation and table repair. They work on the engine's handles
// (support/CodeBase.h). A field name is matched without regard to case; a field the table
// lacks reads as "", false, 0 or 0.0, writes nothing, and is reported through the
// session's error callback while code4errFieldName is on.

namespace corvanta {

namespace dbase {
struct OpenTable;
}

// Opens a session; never 0.
Code4 OpenData();
// Closes the session and every table still open in it (changes kept).
void CloseData(Code4 session);

// Opens a table: path with or without ".dbf" (letter case ignored), with its ".fpt" memo
// when the table has memo fields and its ".cdx" when there is one. A non-empty tag selects
// that index tag (letter case ignored); empty means natural order. No row is current until
// the caller positions the table. 0 when the table is missing or damaged, its memo file is
// missing or damaged, or the tag does not exist; the caller closes a table it opened.
// One handle per table: 0 also when a handle still open on the table holds appended rows
// not yet written (the second handle would write its rows over them).
Data4 mOpen(Code4 session, const std::string& path, const std::string& tag);

// The current row's field as text without trailing blanks. Numbers also lose their
// leading blanks ("12.50"); a logical gives its letter as stored ("T", "F", "Y", "N"; ""
// when not set); a date gives its eight digits YYYYMMDD ("" when blank); a memo gives its
// whole text; I and B give their value as decimal text, Y with four decimals, T as
// YYYYMMDDHHMMSS. "" when no row is current or the field is missing, and for a memo that
// cannot be read (reported; see code4errorCode).
void fetch(Data4 table, const std::string& field, std::string& out);
// A logical field: true for T, t, Y or y. Other types: false.
bool tfetch(Data4 table, const std::string& field);
// A number as a 32-bit integer (rounded towards zero, clamped); 0 when blank or missing.
std::int32_t ifetch(Data4 table, const std::string& field);
// A number as a double; 0.0 when blank or missing.
double dfetch(Data4 table, const std::string& field);

// Stores a value in the current row; written when the table moves or closes, and every
// index tag follows. Text goes into any type: C is blank-padded or cut to its width; N and
// F take a number's text (also f4str's raw text) and store it right-aligned with the
// field's decimals (asterisks when it does not fit, reported and setting the session's
// error code: see code4errorCode); L takes T/Y/t/y/.T. as true; D takes
// YYYYMMDD, YYYY-MM-DD or MM/DD/YY(YY); M stores the text as the memo (in new blocks);
// I, B, Y take decimal text and T YYYYMMDD[HHMMSS]. A value the type cannot take (letters
// for a number, an impossible date) stores nothing. "" into a memo field while the row of
// a memo of that name that could not be read is current in another table stores nothing,
// and the table takes no further changes (see f4str). treplace writes only L fields;
// ireplace and dreplace only N, F, I, B and Y fields (dreplace rounds for I).
void replace(Data4 table, const std::string& field, const std::string& value);
void treplace(Data4 table, const std::string& field, bool value);
void ireplace(Data4 table, const std::string& field, std::int32_t value);
void dreplace(Data4 table, const std::string& field, double value);

// A field of an open table, looked up once for loops over many rows: the calls below read
// and store exactly as the calls by name above, without a name look-up per call. A field
// the table lacks (or a table not open) goes through the calls by name at every call, so it
// reads, stores and is reported as they do. Valid while the table stays open.
class TField {
 public:
  TField() = default;
  TField(Data4 table, std::string name);

 private:
  friend void fetch(const TField& f, std::string& out);
  friend bool tfetch(const TField& f);
  friend std::int32_t ifetch(const TField& f);
  friend double dfetch(const TField& f);
  friend void replace(const TField& f, const std::string& value);
  friend void treplace(const TField& f, bool value);
  friend void ireplace(const TField& f, std::int32_t value);
  friend void dreplace(const TField& f, double value);

  Data4 table_ = 0;
  std::string name_;
  dbase::OpenTable* open_ = nullptr;  // null: through the calls by name
  int index_ = -1;
};

void fetch(const TField& f, std::string& out);
bool tfetch(const TField& f);
std::int32_t ifetch(const TField& f);
double dfetch(const TField& f);
void replace(const TField& f, const std::string& value);
void treplace(const TField& f, bool value);
void ireplace(const TField& f, std::int32_t value);
void dreplace(const TField& f, double value);

// d4seek with the program's text: kDbOk (0) = found, and that row is current.
int seek(Data4 table, const std::string& key);

// Creates the tags of the list in the ".cdx" of the table at `path` (without extension),
// replacing tags of the same name; the table must not be open. kDbOk or kDbError.
int CreateIndex(Code4 session, const std::string& path, const Tag4Info* tags);
// Like CreateIndex, for a table whose ".cdx" exists: adds the listed tags it lacks, so
// that afterwards it holds them all.
int CheckForTag(Code4 session, const std::string& path, const Tag4Info* tags);

// Repairs a table (path with ".dbf") so that it opens without its ".cdx": the record count
// is set from the file size, a partial last record is dropped, the end-of-file marker is
// restored, and the header's ".cdx" flag is cleared. `unused` is always 0. kDbOk when
// the table is sound afterwards.
int FixCorruptDbf(const std::string& path, int unused);

// Creates the target (path without extension) as an empty table with the source's
// version, code page and fields, replacing an earlier target and its memo and index.
// kDbOk or kDbError.
int CopyStru(const std::string& source, const std::string& target);

}  // namespace corvanta
