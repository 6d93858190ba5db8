#pragma once
#include <string>
#include <vector>

namespace corvanta::sample {

// The stem of a file's intake pair: its name with every '.' made '_'.
std::string PairStem(const std::string& fileName);

// Writes into `folder` (made when missing) one intake pair for each file: stem + ".fnm"
// whose first line (ended by CR LF) is the file's name, and stem + ".DMT" holding the
// file's bytes. False with a message when a file cannot be read or a pair written.
bool WriteIntakePairs(const std::vector<std::string>& files, const std::string& folder,
                      std::string& error);

}  // namespace corvanta::sample
