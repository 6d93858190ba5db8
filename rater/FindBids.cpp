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

// A bid table's name in lower case less its suffix; a shorter name is its own bid name.
std::string BidName(const std::string& lowerName) {
  return lowerName.size() >= kTableSuffix ? lowerName.substr(0, lowerName.size() - kTableSuffix) : lowerName;
}

}  // namespace

void TRaterCore::FindBids(std::vector<std::string>& list) {
  HandleMessages();
  std::vector<std::string> names;
  for (const std::string& entry : FileSys::ListFiles(RecvFolder, "*")) {
    HandleMessages();
    const std::string name = AsciiLower(entry);
    if (!TextFile(name)) names.push_back(BidName(name));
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
