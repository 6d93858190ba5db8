#pragma once
#include <string>

namespace corvanta::sample {

// The sample bid's name: its files are kSampleBid + "Head.dbf", "Head.fpt", "Tail.dbf".
inline const std::string kSampleBid = "pb1001";

// Writes a complete data folder, made when missing: the reference tables, the templates,
// an empty bid-status table and the rating engine's data. Tables already there are
// replaced. False with a message when anything cannot be written.
bool MakeDataFolder(const std::string& folder, std::string& error);

// Writes the sample bid's three files into the folder, made when missing, and their
// intake pairs (".fnm" name file, ".DMT" content file) into its subfolder "intake".
bool MakeSampleBid(const std::string& folder, std::string& error);

}  // namespace corvanta::sample
