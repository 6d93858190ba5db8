/*
 * Turns rows of dBase tables into the text of Oracle insert and update statements. For tables
 * copied by column, the column list read from the database decides what is taken: a listed column
 * that the row's table has goes into the builder by its own name, and the link follows. Callers
 * keep that list between rows, so the dictionary is queried only while it is empty. The volume and
 * cube builders instead compute their columns from fields of the Head. Four of the builders answer
 * an empty string for a row whose tested values are all 0, which tells the caller there is no
 * statement to run.
 */
#include "stages/RecordConversion.h"

#include "odbc/ODBCDef.h"
#include "stages/BidTables.h"
#include "support/AsciiCase.h"
#include "support/Util.h"

namespace corvanta {

namespace {

namespace db = bidtables::db;
namespace head = bidtables::head;

constexpr const char* kValuesWord = "Values";
// The cost components and the volume: the 4th to the 15th columns of BidResults.
constexpr std::size_t kFirstTested = 3;
// One past the last tested index: indexes 3 to 14 are looked at, twelve columns.
constexpr std::size_t kResultTestedEnd = 15;
// A profile counts when one of its first four words is not 0; cube and Tot_Cube do not count.
constexpr std::size_t kTestedProfileWords = 4;

// Field numbers start at 1, so 0 or less means that the table has no such field.
bool HasField(Data4 table, const std::string& name) { return d4fieldNumber(table, name.c_str()) > 0; }

// A row is worth writing when one of the listed columns it has, in [first, end), is not 0.
bool AnyNonZero(Data4 row, const TColumnList& columns, std::size_t end) {
  // The field test comes before the read, so a column the table lacks is passed over. With an
  // empty list, as after a failed dictionary query, nothing is tested and the row counts as all 0.
  for (std::size_t i = kFirstTested; i < end && i < columns.size(); ++i)
    if (HasField(row, columns[i]) && dfetch(row, columns[i]) != 0.0) return true;
  return false;
}

}  // namespace

std::string QuotedLiteral(const std::string& value) { return "'" + TSql(dkOracle).EscapeValue(value) + "'"; }

// The name is compared in upper case because Oracle's dictionary stores unquoted names that way;
// "BidCubes" is looked up as BIDCUBES.
void GetTableColumns(const std::string& table, TColumnList& columns, TODBCStatement& statement) {
  columns.clear();
  const std::string name = AsciiUpper(TrimControl(table));
  if (!statement.DoSQL(std::string("select * from ") + db::kDictionary + " where table_name=" + QuotedLiteral(name) +
                       " order by column_ID"))
    return;
  // The body runs before the first skip, since a successful query already stands on its first row.
  do {
    columns.push_back(AsciiUpper(TrimControl(statement.FieldAsString(db::column_name))));
  } while (statement.dbSkip(fdNext, 1));
}

namespace {

// The dBase type letter picks the form. A logical of "T" gives "1", while a blank one gives "0"; a
// date of "03/15/24" goes with MM/DD/YY and "20240315" with YYYYMMDD.
void AddValue(TSql& builder, const std::string& name, char type, const std::string& value) {
  if (type == 'L')
    builder.AddField(name, value == "T" || value == "Y" ? "1" : "0", true);
  else if (type == 'D')
    builder.AddDate(name, value, value.find('/') != std::string::npos ? "MM/DD/YY" : "YYYYMMDD");
  else
    builder.AddField(name, value, true);
}

}  // namespace

// Looks the fields up anew on each call; a scan of many rows saves that by holding one
// TRecordFields.
void AddRecordFields(Data4 table, TSql& builder, const TColumnList& columns, const TMessagePump& pump) {
  TRecordFields(table, columns).Add(builder, pump);
}

TRecordFields::TRecordFields(Data4 table, const TColumnList& columns) {
  columns_.reserve(columns.size());
  for (const std::string& name : columns) {
    // One look-up serves as the probe and gives the type.
    Field4* field = d4field(table, name.c_str());
    // A missing column keeps its place with an unbound field and type 0, which Add tests before it
    // fetches.
    columns_.push_back({name, field ? TField(table, name) : TField(), field ? f4type(field) : '\0'});
  }
}

void TRecordFields::Add(TSql& builder, const TMessagePump& pump) const {
  for (const TColumn& column : columns_) {
    if (column.type != '\0') {
      // The text buffer is overwritten for each column, so one object must not serve two threads
      // at once, although Add is const.
      fetch(column.field, value_);
      AddValue(builder, column.name, column.type, value_);
    }
    // Runs for missing columns too. An empty std::function would throw here, so the caller has to
    // pass something callable.
    pump();
  }
}

std::string DBFtoSQL(Data4 table, const std::string& oracleTable, const std::string& link, TColumnList& columns,
                     TSql& builder, TODBCStatement& statement, bool update, const TMessagePump& pump) {
  builder.Clear(false);
  // The list is filled for this table on the first call and then reused, so a list must not be
  // shared between different Oracle tables.
  if (columns.empty()) GetTableColumns(oracleTable, columns, statement);
  AddRecordFields(table, builder, columns, pump);
  builder.AddField(db::bid_link, link, true);
  // The caller has to append the condition: run as it stands, the update would touch all rows of
  // the table.
  if (update) return builder.BuildUpdate("Update " + oracleTable, "");
  return builder.BuildInsert("Insert into " + oracleTable, kValuesWord, "");
}

// Needs no statement, because the columns were settled when `fields` was built; that list must
// belong to the same Oracle table.
std::string DBFtoSQL(const TRecordFields& fields, const std::string& oracleTable, const std::string& link,
                     TSql& builder, const TMessagePump& pump) {
  builder.Clear(false);
  fields.Add(builder, pump);
  builder.AddField(db::bid_link, link, true);
  return builder.BuildInsert("Insert into " + oracleTable, kValuesWord, "");
}

std::string BuildResultInsert(Data4 row, const std::string& hmf, const std::string& link, TColumnList& columns,
                              TODBCStatement& statement, const TMessagePump& pump) {
  if (columns.empty()) GetTableColumns(db::BidResults, columns, statement);
  // Tested after the list is loaded, as it works by position in it. A row whose only value is 2.5
  // in the 5th column (index 4) is written.
  if (!AnyNonZero(row, columns, kResultTestedEnd)) return "";
  TSql builder(dkOracle);
  AddRecordFields(row, builder, columns, pump);
  builder.AddField(db::bid_link, link, true);
  builder.AddField(db::HMF, hmf, true);
  return builder.BuildInsert("insert into BidResults", kValuesWord, "");
}

std::string BuildShipZoneInsert(Data4 row, const std::string& link, TColumnList& columns, TODBCStatement& statement,
                                const TMessagePump& pump) {
  if (columns.empty()) GetTableColumns(db::BidShipZones, columns, statement);
  // Here the test has no upper limit but the list's own length.
  if (!AnyNonZero(row, columns, columns.size())) return "";
  TSql builder(dkOracle);
  AddRecordFields(row, builder, columns, pump);
  builder.AddField(db::bid_link, link, true);
  return builder.BuildInsert("insert into BidShipZones", kValuesWord, "");
}

std::string BuildVolumeInsert(const std::string& stem, const std::string& serviceD, Data4 head,
                              const std::string& link) {
  const std::string selected = head::Selected(stem), first = head::Volume1(stem), second = head::Volume2(stem);
  const std::int32_t primary = HasField(head, selected) && tfetch(head, selected) ? 1 : 0;
  const std::int32_t volume1 = HasField(head, first) ? ifetch(head, first) : 0;
  const std::int32_t volume2 = HasField(head, second) ? ifetch(head, second) : 0;
  // A selected service is written even without volume, as 1, 0, 0; an unselected one with a second
  // volume of 5 as 0, 0, 5.
  if (primary == 0 && volume1 == 0 && volume2 == 0) return "";
  TSql builder(dkOracle);
  builder.AddField(db::bid_link, link, true);
  builder.AddField(db::service_d, serviceD, true);
  builder.AddInteger(db::primary, primary);
  builder.AddInteger(db::volume_1, volume1);
  builder.AddInteger(db::volume_2, volume2);
  return builder.BuildInsert("Insert into BidVolumes", kValuesWord, "");
}

std::string BuildCubeInsert(int n, Data4 head, const std::string& link) {
  bool nonZero = false;
  // No field test: a profile the Head lacks reads as 0.
  for (std::size_t i = 0; i < kTestedProfileWords && !nonZero; ++i)
    nonZero = dfetch(head, head::Profile(head::kProfileWords[i], n)) != 0.0;
  if (!nonZero) return "";
  TSql builder(dkOracle);
  builder.AddField(db::bid_link, link, true);
  // Writes the words beyond the tested four as well. The column is named by the word alone, the
  // Head field by word and profile number.
  for (const char* word : head::kProfileWords) builder.AddFloat(word, dfetch(head, head::Profile(word, n)));
  builder.AddFloat(db::Tot_Cube, dfetch(head, head::TotCube(n)));
  return builder.BuildInsert("insert into BidCubes", kValuesWord, "");
}

}  // namespace corvanta
