// The cost-model stage's postal look-ups, each in the tag its table was opened with.
#include "rater/RaterCore.h"
#include "support/Util.h"

namespace corvanta {
namespace {

// An empty key would match the first row of any tag; an empty code is found nowhere.
bool SeekKey(Data4 table, const std::string& key) { return !key.empty() && seek(table, key) == kDbOk; }

}  // namespace

bool TRaterCore::SeekUsZip(Data4 table, const std::string& code) { return SeekKey(table, code.substr(0, 5)); }

bool TRaterCore::SeekUsPostal(Data4 table, const std::string& code) { return SeekKey(table, code.substr(0, 5)); }

bool TRaterCore::SeekCdnPostal(Data4 table, const std::string& code) {
  if (code.empty()) return false;
  const std::string first3 = code.substr(0, 3);
  const std::string last3 = code.size() > 3 ? code.substr(code.size() - 3) : code;
  // "K1A 0B1" drops its blank; then the area of the first three; then the first five and a 0.
  return SeekKey(table, first3 + last3) || SeekKey(table, first3 + "***") || SeekKey(table, code.substr(0, 5) + "0");
}

}  // namespace corvanta
