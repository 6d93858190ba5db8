#pragma once
#include <string>

#include "support/dbase/Io.h"

// Whole-file operations on tables that are not open: repair and structure copy.
namespace corvanta::dbase::TableFiles {

// Makes the table at `path` (the ".dbf") open again: the record count is set to the whole
// records the file holds (a partial last record and trailing bytes that are no record are
// dropped), the end-of-file marker is put back and the structural-index flag is cleared.
// False with a message when the header itself is beyond repair or a write fails.
bool Repair(Env& env, const std::string& path, std::string& error);

// Makes `target` (the ".dbf") an empty table with the header of `source`: version, code
// page, flags but the index flag, field descriptors and backlink. A memo file of the same
// kind and block size is made when the source has memo fields; an old index of the target
// is removed.
bool CopyStructure(Env& env, const std::string& source, const std::string& target, std::string& error);

}  // namespace corvanta::dbase::TableFiles
