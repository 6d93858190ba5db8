/*
 * Writes a table held in memory to a dBase file through the CodeBase engine. WriteTable first
 * checks all rows against the structure, then removes the old files, creates the table, and
 * appends and fills the rows one by one. A bad value is therefore found before anything on disk
 * changes. The session must outlive the call, since the table is created under its handle.
 */
#include "tools/TableWriter.h"
#include "support/AsciiCase.h"

#include <cctype>
#include <cstdlib>

#include "support/FileSys.h"
#include "support/OpenedTable.h"
#include "support/Format.h"
#include "support/Util.h"

namespace corvanta::sample {
namespace {

// Why a value would not be stored as given ("" when it would): catches mistakes in the
// data tables, which the engine would otherwise cut or fill with asterisks.
std::string CheckValue(const FieldDef& f, const std::string& v) {
  if (v.empty()) return "";
  switch (f.type) {
    case 'C':
      return static_cast<int>(v.size()) <= f.len ? "" : "longer than the field";
    case 'N': {
      char* end = nullptr;
      double d = std::strtod(v.c_str(), &end);
      // Rejects text with no leading number as well as text with something after it, such as
      // "12.5x".
      if (end == v.c_str() || *end != '\0') return "not a number";
      // Measures the number as printed with the field's decimals, point included: with length 7
      // and 2 decimals, 9999.99 fits but 10000 becomes "10000.00", eight characters.
      return static_cast<int>(FormatFixed(d, f.dec).size()) <= f.len ? "" : "too wide for the field";
    }
    case 'L':
      return v == "T" || v == "F" ? "" : "not T or F";
    case 'D':
      if (v.size() != 8) return "not YYYYMMDD";
      for (char c : v) if (!std::isdigit(static_cast<unsigned char>(c))) return "not YYYYMMDD";
      return "";
    default:
      return "";
  }
}

void RemoveTableFiles(const std::string& folder, const std::string& name) {
  for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
    std::string path = FileSys::Join(folder, name + ext);
    // A deletion that fails ends the loop, which would otherwise spin on a file that stays.
    while (FileSys::FileExists(path) && FileSys::DeleteFile(path)) {
    }
  }
}

}  // namespace

Session::Session() : handle_(OpenData()) {}
Session::~Session() { CloseData(handle_); }

std::string TablePath(const std::string& folder, const std::string& name) {
  return FileSys::Join(folder, name + ".dbf");
}

bool WriteTable(const Session& session, const std::string& folder, const Table& data,
                std::string& error) {
  const TableDef& def = data.def;
  const std::vector<Row>& rows = data.rows;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].size() != def.fields.size()) {
      error = Format("%s: row %d has %d values for %d fields", def.name, static_cast<int>(r + 1),
                     static_cast<int>(rows[r].size()), static_cast<int>(def.fields.size()));
      return false;
    }
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
      std::string why = CheckValue(def.fields[i], rows[r][i]);
      if (!why.empty()) {
        error = Format("%s: row %d, field %s: \"%s\" is %s", def.name, static_cast<int>(r + 1),
                       def.fields[i].name, rows[r][i], why);
        return false;
      }
    }
  }

  // The engine keeps pointers into these, so the texts live until d4create returns.
  std::vector<std::string> names;
  // Reserving up front keeps the strings in place; a reallocation would leave the c_str() pointers
  // already stored in fields dangling.
  names.reserve(def.fields.size());
  std::vector<Field4Info> fields;
  for (const FieldDef& f : def.fields) {
    names.push_back(AsciiUpper(f.name));
    fields.push_back({names.back().c_str(), f.type, static_cast<std::uint16_t>(f.len),
                      static_cast<std::uint16_t>(f.dec), 0});
  }
  // The engine takes no count, so an entry with a null name marks the end, here and in the tags.
  fields.push_back({nullptr, 0, 0, 0, 0});
  std::vector<Tag4Info> tags;
  for (const TagDef& t : def.tags) tags.push_back({t.name.c_str(), t.expression.c_str(), nullptr, 0, 0});
  tags.push_back({nullptr, nullptr, nullptr, 0, 0});

  RemoveTableFiles(folder, def.name);
  std::string path = TablePath(folder, def.name);
  TOpenedTable table(d4create(session.handle(), path.c_str(), fields.data(),
                           def.tags.empty() ? nullptr : tags.data()));
  if (!table.get()) {
    error = "Cannot create " + path;
    return false;
  }
  for (const Row& row : rows) {
    if (d4appendBlank(table.get()) != kDbOk) {
      error = "Cannot append to " + path;
      return false;
    }
    // An empty value is skipped, so the field keeps the blank of the appended record.
    for (std::size_t i = 0; i < row.size(); ++i)
      if (!row[i].empty()) replace(table.get(), def.fields[i].name, row[i]);
  }
  // Closed explicitly so that a failure while finishing the file reaches the caller.
  if (table.Close() != kDbOk) {
    error = "Cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace corvanta::sample
