/*
 * Clears a bid's stale files from a folder in two ways: one removes just the index files beside
 * tables that are present, the other sweeps out everything under the bid's name except its tables
 * and memos.
 */
#include "stages/BidLeftovers.h"

#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "support/AsciiCase.h"
#include "support/FileSys.h"

namespace corvanta {

using namespace bidtables;

namespace {

bool IsBidTable(const std::string& file, const std::string& bid) {
  for (const char* suffix : kMovedSuffixes)
    if (EqualNoCase(file, bid + suffix)) return true;
  // kMovedSuffixes leaves out Tail's memo file; without this test the sweep would delete it.
  return EqualNoCase(file, bid + kTailFpt);
}

}  // namespace

void DeleteEveryCase(const std::string& path) {
  // One spelling may go per pass; the first call that returns false ends the loop.
  while (FileSys::DeleteFile(path)) {
  }
}

void RemoveLeftoverIndexes(const std::string& folder, const std::string& bid) {
  // A sender's spelling may differ from the program's, and both may be there.
  for (const auto& [table, index] : {std::pair{kHeadDbf, kHeadCdx}, std::pair{kTailDbf, kTailCdx}})
    if (FileSys::FileExists(BidFile(folder, bid, table))) DeleteEveryCase(BidFile(folder, bid, index));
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
