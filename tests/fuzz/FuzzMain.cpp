// Runs a fuzz target as a plain program, so that its corpus runs in the normal test build:
// every input file named (a folder stands for the files in it), and with "--mutations N"
// also N seeded variations of each. Exits 1 when no input is found, so a corpus that went
// missing is seen; a fault aborts, as under libFuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/FileSys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// A few bytes changed, sometimes a cut or a repeated stretch, as a fuzzer's first steps would.
std::string Mutate(std::string input, std::mt19937& rng) {
  if (input.empty()) return std::string(1, static_cast<char>(rng()));
  const auto at = [&] { return std::uniform_int_distribution<std::size_t>(0, input.size() - 1)(rng); };
  const int flips = std::uniform_int_distribution<int>(1, 8)(rng);
  for (int i = 0; i < flips; ++i) input[at()] = static_cast<char>(rng());
  switch (rng() % 8) {
    case 0: input.resize(at()); break;
    case 1: {
      const std::size_t from = at();
      input.insert(at(), input.substr(from, std::min<std::size_t>(64, input.size() - from)));
      break;
    }
    default: break;
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  int mutations = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--mutations" && i + 1 < argc) {
      mutations = std::atoi(argv[++i]);
      continue;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(arg, ec)) {
      std::vector<std::string> inFolder;
      for (const auto& entry : std::filesystem::directory_iterator(arg, ec))
        if (entry.is_regular_file()) inFolder.push_back(entry.path().string());
      std::sort(inFolder.begin(), inFolder.end());
      files.insert(files.end(), inFolder.begin(), inFolder.end());
    } else if (std::filesystem::is_regular_file(arg, ec)) {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "no inputs found\n");
    return 1;
  }
  long runs = 0;
  for (std::size_t f = 0; f < files.size(); ++f) {
    std::string input;
    if (!corvanta::FileSys::ReadAll(files[f], input)) {
      std::fprintf(stderr, "cannot read %s\n", files[f].c_str());
      return 1;
    }
    Run(input);
    ++runs;
    std::mt19937 rng(static_cast<std::mt19937::result_type>(f * 7919 + input.size()));
    for (int m = 0; m < mutations; ++m, ++runs) Run(Mutate(input, rng));
  }
  std::printf("%zu inputs, %ld runs\n", files.size(), runs);
  return 0;
}
