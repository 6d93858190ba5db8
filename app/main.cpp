#include <cstdio>

#include "Version.h"

int main() {
  std::printf("Corvanta %d.%d.%d.%d\n", CORVANTA_VERSION_MAJOR, CORVANTA_VERSION_MINOR, CORVANTA_VERSION_PATCH,
              CORVANTA_VERSION_BUILD);
  return 0;
}
