#pragma once
#include <string>

namespace corvanta {

// Deletes every file that the path names without regard to letter case, so that no earlier
// file, in whatever case, passes for this run's.
void DeleteEveryCase(const std::string& path);

// Deletes the index file (".cdx", in any letter case) beside each of the bid's Head and Tail
// tables that is in the folder. The bid's tables carry no index of their own: one that came
// with the bid or was left by an earlier copy, damaged or not, would stop every stage that
// opens them, and the expansion builds the one it needs afresh.
void RemoveLeftoverIndexes(const std::string& folder, const std::string& bid);

// Deletes every file of the folder that gives the bid's name (TRaterCore::BidNameOfFile) but
// the bid's tables and memo files, so that nothing left behind lists the bid again or stops
// a later copy of it. A table that is still there failed to move and stays to be moved again.
void RemoveBidLeftovers(const std::string& folder, const std::string& bid);

}  // namespace corvanta
