#pragma once
#include "support/CodeBase.h"

namespace corvanta {

// Owns an open table handle (0: none) and closes it, changes kept, when it goes.
class TOpenedTable {
 public:
  explicit TOpenedTable(Data4 table) : table_(table) {}
  ~TOpenedTable() {
    if (table_) d4close(table_);
  }
  TOpenedTable(const TOpenedTable&) = delete;
  TOpenedTable& operator=(const TOpenedTable&) = delete;

  Data4 get() const { return table_; }
  explicit operator bool() const { return table_ != 0; }
  // Closes the table now; d4close's result (kDbError when nothing was open).
  int Close() {
    const int rc = d4close(table_);
    table_ = 0;
    return rc;
  }

 private:
  Data4 table_;
};

}  // namespace corvanta
