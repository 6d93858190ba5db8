// The stand-in cost-model program: ot2tulix USER PASSWORD SOURCE COMMAND-FILE.
#include <cstdio>
#include <string>
#include <vector>

#include "CommandFile.h"
#include "CostTables.h"
#include "InputFile.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "ot2tulix: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvanta;
  if (argc != 5) {
    std::fprintf(stderr, "usage: ot2tulix USER PASSWORD SOURCE COMMAND-FILE\n");
    return 2;
  }
  // The user, password and data source would open the model's database; the stand-in has
  // none and only asks that a user and a source are named.
  if (std::string(argv[1]).empty() || std::string(argv[3]).empty()) return Fail("no user or no data source given");

  ot::CostRun run;
  std::string why = ot::ReadCommandFile(argv[4], run);
  if (!why.empty()) return Fail(why);
  std::vector<ot::Shipment> shipments;
  why = ot::ReadInputFile(run.inputPath, shipments);
  if (!why.empty()) return Fail(why);
  why = ot::WriteCostTables(run, shipments);
  if (!why.empty()) return Fail(why);
  return 0;
}
