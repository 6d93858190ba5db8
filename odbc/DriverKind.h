#pragma once
#include <cstdint>
#include <string>

namespace corvanta {

// The kind of database behind a connection; it picks connection-string keys, cursor
// fallbacks, column sizes and the SQL dialect of TSql.
enum TDriverKind : std::uint8_t {
  dkUnknown = 0,
  dkOracle = 1,
  dkMySQL = 2,
  dkFoxPro = 3,
  dkFirebird = 4,
  dkAccess = 5,
  dkExcel = 6,
  dkSQLServer = 7,
  dkCodeBase = 8,
};

// The kind named by the first keyword found in text (letter case ignored), in the order
// oracle, firebird, mysql, sql server, sql native client, codebase, foxpro, dbf, access,
// excel; `current` when the text holds none.
TDriverKind DriverKindFromText(const std::string& text, TDriverKind current);

}  // namespace corvanta
