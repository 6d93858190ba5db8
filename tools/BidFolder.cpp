/*
 * Writes the sample bid's head and tail tables into a folder, then packs the resulting files as
 * intake pairs in its "intake" subfolder.
 */
#include "support/FileSys.h"
#include "tools/IntakePairs.h"
#include "tools/SampleBid.h"
#include "tools/SampleData.h"

namespace corvanta::sample {

bool MakeSampleBid(const std::string& folder, std::string& error) {
  if (!FileSys::MakeDirs(folder)) {
    error = "Cannot make the folder " + folder;
    return false;
  }
  {
    // The block ends the session before the finished files are read back for the pairs.
    Session session;
    if (!WriteTable(session, folder, HeadTable(kSampleBid), error) ||
        !WriteTable(session, folder, TailTable(kSampleBid), error))
      return false;
  }
  std::vector<std::string> files;
  for (const char* suffix : {"Head.dbf", "Head.fpt", "Tail.dbf"})
    files.push_back(FileSys::Join(folder, kSampleBid + suffix));
  return WriteIntakePairs(files, FileSys::Join(folder, "intake"), error);
}

}  // namespace corvanta::sample
