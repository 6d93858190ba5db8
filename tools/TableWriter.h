#pragma once
#include <string>
#include <vector>

#include "support/CodeBase.h"

namespace corvanta::sample {

// One field of a table to write; names are given as the program spells them.
struct FieldDef {
  std::string name;
  char type;       // C N L D M
  int len;         // width in bytes (L 1, D 8, M 10)
  int dec = 0;     // decimals of an N field
};

// One index tag of a table to write.
struct TagDef {
  std::string name;
  std::string expression;
};

// A table's structure: its file name (without ".dbf"), fields and tags.
struct TableDef {
  std::string name;
  std::vector<FieldDef> fields;
  std::vector<TagDef> tags;
};

// One row: a value per field, in the table's field order, as text that replace() takes
// ("T"/"F" for L, YYYYMMDD for D, a number's text for N). Empty leaves the field blank.
using Row = std::vector<std::string>;

// A table to write: its structure and its rows.
struct Table {
  TableDef def;
  std::vector<Row> rows;
};

// A logical value as a row takes it.
inline std::string Flag(bool on) { return on ? "T" : "F"; }

// A dBase session that is closed, with every table still open in it, when it goes.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  Code4 handle() const { return handle_; }

 private:
  Code4 handle_;
};

// Writes folder/name + ".dbf" (with its ".fpt" when a field is M, and its ".cdx" when it
// has tags) holding the rows, replacing the table and its memo and index files. False with
// a message naming the table when a value does not fit its field, or the table cannot be
// made or written.
bool WriteTable(const Session& session, const std::string& folder, const Table& table,
                std::string& error);

// The table's file name with ".dbf" in the folder.
std::string TablePath(const std::string& folder, const std::string& name);

}  // namespace corvanta::sample
