#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "support/dbase/Table.h"

// A field of a table's current record in the forms the program reads and writes: text,
// raw text, logical, integer and double. Each store changes only the record buffer (the
// table writes it when it moves) and gives false, storing nothing, when the value does
// not fit the field's type or the table cannot be changed. A number too wide for its
// field also gives false, with the table's LastError() set: N and F then hold asterisks,
// as dBase stores such a number, and I and Y what they held.

namespace corvanta::dbase::FieldAccess {

// Text without trailing blanks (numbers without leading ones too); see Util.h's fetch.
// False (out empty, the table's LastError() set) when a memo cannot be read.
bool Text(Table& table, int index, std::string& out);
// The stored bytes blank-padded to the width; binary fields and memos as their text.
// False as for Text.
bool RawText(Table& table, int index, std::string& out);
bool Logical(const Table& table, int index);
double Number(const Table& table, int index);
std::int32_t Integer(const Table& table, int index);

bool StoreText(Table& table, int index, std::string_view text);
bool StoreLogical(Table& table, int index, bool value);
bool StoreNumber(Table& table, int index, double value);
bool StoreInteger(Table& table, int index, std::int32_t value);

}  // namespace corvanta::dbase::FieldAccess
