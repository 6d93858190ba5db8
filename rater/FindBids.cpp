// The bid list: the bids of the receive folder whose three tables are all there.
#include <algorithm>

#include "support/AsciiCase.h"
#include "rater/RaterCore.h"
#include "support/FileSys.h"

namespace corvanta {

namespace {

// The length of each of "Head.dbf", "Head.fpt" and "Tail.dbf".
constexpr std::size_t kTableSuffix = 8;
// A bid is complete when this many files give its name.
constexpr std::ptrdiff_t kBidFiles = 3;

bool TextFile(const std::string& lowerName) {
  const auto dot = lowerName.rfind('.');
  return dot != std::string::npos && lowerName.compare(dot, std::string::npos, ".txt") == 0;
}

}  // namespace

bool TRaterCore::BidNameOfFile(const std::string& name, std::string& bid) {
  const std::string lower = AsciiLower(name);
  if (TextFile(lower)) return false;
  bid = lower.size() >= kTableSuffix ? lower.substr(0, lower.size() - kTableSuffix) : lower;
  return true;
}

void TRaterCore::FindBids(std::vector<std::string>& list) {
  HandleMessages();
  std::vector<std::string> names;
  for (const std::string& entry : FileSys::ListFiles(RecvFolder, "*")) {
    HandleMessages();
    std::string bid;
    if (BidNameOfFile(entry, bid)) names.push_back(bid);
  }
  // Equal names stand together; a bid of fewer files waits for a later cycle.
  std::sort(names.begin(), names.end());
  std::vector<std::string> found;
  for (auto run = names.begin(); run != names.end();) {
    const auto end = std::find_if(run, names.end(), [&](const std::string& n) { return n != *run; });
    if (end - run >= kBidFiles) found.push_back(*run);
    run = end;
  }
  list.insert(list.end(), found.begin(), found.end());
  std::sort(list.begin(), list.end());
  if (!list.empty())
    Log->Flush("Found: " + std::to_string(list.size()) + " bids on - " + RecvFolder);
}

}  // namespace corvanta
