#pragma once
#include <functional>
#include <string>
#include <vector>

#include "odbc/ODBCStatement.h"
#include "odbc/sql.h"
#include "support/CodeBase.h"
#include "support/Util.h"

namespace corvanta {

// The column names of one database table: trimmed, upper case, in column_id order.
using TColumnList = std::vector<std::string>;
// Handles pending window messages between the steps of a conversion.
using TMessagePump = std::function<void()>;

// A text as a string literal of the Oracle kind: in single quotes, each single quote doubled.
std::string QuotedLiteral(const std::string& value);

// Reads the columns of `table` from the dictionary view user_tab_columns into `columns`
// (emptied first) with `statement`; a failed query leaves the list empty.
void GetTableColumns(const std::string& table, TColumnList& columns, TODBCStatement& statement);

// Adds the current row's value of every listed column that the dBase table has, under the
// column's name: a logical as a quoted "1" ("T" or "Y") or "0", a date as to_date with
// "MM/DD/YY" (text with a '/') or "YYYYMMDD", anything else as quoted text. Messages are
// handled after every column.
void AddRecordFields(Data4 table, TSql& builder, const TColumnList& columns, const TMessagePump& pump);

// The listed columns of a dBase table, looked up once for the rows of one scan: Add adds the
// current row's values as AddRecordFields does. Valid while the table stays open.
class TRecordFields {
 public:
  TRecordFields(Data4 table, const TColumnList& columns);
  void Add(TSql& builder, const TMessagePump& pump) const;

 private:
  struct TColumn {
    std::string name;
    TField field;
    char type;  // 0: the table lacks the column
  };
  std::vector<TColumn> columns_;
  mutable std::string value_;  // room kept from row to row
};

// The INSERT (or, with update, the UPDATE without a where clause) of the current row into
// `oracleTable`, with bid_link added unless the row has its own. Clears the builder; reads
// the column list first when it is empty.
std::string DBFtoSQL(Data4 table, const std::string& oracleTable, const std::string& link,
                     TColumnList& columns, TSql& builder, TODBCStatement& statement, bool update,
                     const TMessagePump& pump);

// DBFtoSQL's INSERT of the current row of the table that `fields` were looked up in.
std::string DBFtoSQL(const TRecordFields& fields, const std::string& oracleTable, const std::string& link,
                     TSql& builder, const TMessagePump& pump);

// The BidResults row of a result-table row, with bid_link and HMF unless the row has them;
// "" when the row's 4th to 15th listed columns that it has are all 0.
std::string BuildResultInsert(Data4 row, const std::string& hmf, const std::string& link,
                              TColumnList& columns, TODBCStatement& statement, const TMessagePump& pump);

// The BidShipZones row of a zone-totals row, with bid_link unless it has one; "" when its
// listed columns from the 4th on that it has are all 0.
std::string BuildShipZoneInsert(Data4 row, const std::string& link, TColumnList& columns,
                                TODBCStatement& statement, const TMessagePump& pump);

// The BidVolumes row of the service whose Head fields are stem + "p", "1", "2" (absent
// fields count as false and 0); "" when all three are 0.
std::string BuildVolumeInsert(const std::string& stem, const std::string& serviceD, Data4 head,
                              const std::string& link);

// The BidCubes row of package profile n (1 to 15) of the Head; "" when its length, width,
// height and package count are all 0.
std::string BuildCubeInsert(int n, Data4 head, const std::string& link);

}  // namespace corvanta
