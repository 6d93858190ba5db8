// zovrator-sample <data folder>: writes the stand-in rating engine's sample tables there.
#include <cstdio>

#include "ZOVSample.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zovrator-sample <data folder>\n");
    return 2;
  }
  if (!corvanta::zov::WriteSampleRatingData(argv[1])) {
    std::fprintf(stderr, "zovrator-sample: cannot write the tables in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
