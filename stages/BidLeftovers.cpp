#include "stages/BidLeftovers.h"

#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "support/AsciiCase.h"
#include "support/FileSys.h"

namespace corvanta {

using namespace bidtables;

namespace {

// Deletes the files of the list with that name without regard to case: a sender's spelling
// may differ from the program's, and both may be there.
void DeleteEveryCase(const std::string& folder, const std::vector<std::string>& files, const std::string& name) {
  for (const std::string& f : files)
    if (EqualNoCase(f, name)) FileSys::DeleteFile(FileSys::Join(folder, f));
}

bool IsBidTable(const std::string& file, const std::string& bid) {
  for (const char* suffix : kMovedSuffixes)
    if (EqualNoCase(file, bid + suffix)) return true;
  return EqualNoCase(file, bid + kTailFpt);
}

}  // namespace

void RemoveLeftoverIndexes(const std::string& folder, const std::string& bid) {
  const std::vector<std::string> files = FileSys::ListFiles(folder, "*");
  for (const auto& [table, index] : {std::pair{kHeadDbf, kHeadCdx}, std::pair{kTailDbf, kTailCdx}})
    if (FileSys::FileExists(BidFile(folder, bid, table))) DeleteEveryCase(folder, files, bid + index);
}

void RemoveBidLeftovers(const std::string& folder, const std::string& bid) {
  const std::string lowerBid = AsciiLower(bid);
  for (const std::string& f : FileSys::ListFiles(folder, "*")) {
    std::string owner;
    if (TRaterCore::BidNameOfFile(f, owner) && owner == lowerBid && !IsBidTable(f, bid))
      FileSys::DeleteFile(FileSys::Join(folder, f));
  }
}

}  // namespace corvanta
