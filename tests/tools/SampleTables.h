#pragma once
#include <string>
#include <utility>
#include <vector>

#include "support/OpenedTable.h"
#include "support/CodeBase.h"
#include "support/Util.h"

namespace corvanta::test {

// A table opened through the utility library, closed when it goes; 0 when mOpen failed.
class OpenedTable : public TOpenedTable {
 public:
  OpenedTable(Code4 session, const std::string& path, const std::string& tag = "")
      : TOpenedTable(mOpen(session, path, tag)) {}
};

struct FieldShape {
  std::string name;
  char type;
  int len;
  int dec;
};

// The table's fields as the engine describes them.
inline std::vector<FieldShape> FieldShapes(Data4 table) {
  std::vector<FieldShape> shapes;
  Field4Info* info = d4fieldInfo(table);
  for (Field4Info* f = info; f && f->name; ++f) shapes.push_back({f->name, f->type, f->len, f->dec});
  CodeBaseFree(info);
  return shapes;
}

// Every row in the table's current order, each field's value as fetch gives it.
using TableRow = std::vector<std::pair<std::string, std::string>>;
inline std::vector<TableRow> ReadRows(Data4 table) {
  std::vector<FieldShape> shapes = FieldShapes(table);
  std::vector<TableRow> rows;
  for (int rc = d4top(table); rc == kDbOk; rc = d4skip(table, 1)) {
    TableRow row;
    for (const FieldShape& f : shapes) {
      std::string value;
      fetch(table, f.name, value);
      row.emplace_back(f.name, value);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The current row's field as fetch gives it.
inline std::string Text(Data4 table, const std::string& field) {
  std::string value;
  fetch(table, field, value);
  return value;
}

}  // namespace corvanta::test
