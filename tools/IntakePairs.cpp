/*
 * Copies files into an intake folder as pairs of content and name, stopping at the first failure;
 * pairs written before it stay there.
 */
#include "tools/IntakePairs.h"

#include "support/FileSys.h"

namespace corvanta::sample {

// "Head.dbf" becomes "Head_dbf" and "Head.fpt" becomes "Head_fpt", so files differing only in
// extension get separate pairs.
std::string PairStem(const std::string& fileName) {
  std::string stem = fileName;
  for (char& c : stem)
    if (c == '.') c = '_';
  return stem;
}

bool WriteIntakePairs(const std::vector<std::string>& files, const std::string& folder,
                      std::string& error) {
  if (!FileSys::MakeDirs(folder)) {
    error = "Cannot make the folder " + folder;
    return false;
  }
  for (const std::string& file : files) {
    std::string content;
    if (!FileSys::ReadAll(file, content)) {
      error = "Cannot read " + file;
      return false;
    }
    std::string name = FileSys::BaseName(file);
    std::string stem = FileSys::Join(folder, PairStem(name));
    // The content first: a name file without its content would wait in the intake.
    if (!FileSys::WriteAll(stem + ".DMT", content) || !FileSys::WriteAll(stem + ".fnm", name + "\r\n")) {
      error = "Cannot write the intake pair " + stem;
      return false;
    }
  }
  return true;
}

}  // namespace corvanta::sample
