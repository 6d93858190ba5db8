/*
 * Checks the argument count, then makes the data folder and, if a second folder is given, the
 * sample bid. The bid is tried only after the data folder succeeds. Exit code 2 means wrong usage,
 * 1 a failure.
 */
#include <cstdio>
#include <string>

#include "tools/SampleData.h"

// make-sample-data DATA_FOLDER [BID_FOLDER]
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr,
                 "usage: make-sample-data DATA_FOLDER [BID_FOLDER]\n"
                 "  writes the reference tables, templates, bid-status table and rating data\n"
                 "  into DATA_FOLDER; with BID_FOLDER also the sample bid and, in\n"
                 "  BID_FOLDER/intake, its intake pairs\n");
    return 2;
  }
  std::string error;
  if (!corvanta::sample::MakeDataFolder(argv[1], error) ||
      (argc == 3 && !corvanta::sample::MakeSampleBid(argv[2], error))) {
    std::fprintf(stderr, "make-sample-data: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
