#include "rater/RaterCore.h"
#include "support/FileSys.h"
#include "support/Util.h"

namespace corvanta {

std::string TRaterCore::TableFile(const std::string& path) {
  // Only the file name's own dot counts; a dotted folder ("bids.2012/Head") still gets ".dbf".
  return FileSys::BaseName(path).find('.') == std::string::npos ? path + ".dbf" : path;
}

Data4 TRaterCore::OpenTable(Code4 session, const std::string& path, const std::string& tag) {
  const std::string file = TableFile(path);
  if (!FileSys::FileExists(file)) return 0;
  const Data4 table = mOpen(session, file, tag);
  if (table == 0) return 0;
  d4top(table);
  return table;
}

}  // namespace corvanta
