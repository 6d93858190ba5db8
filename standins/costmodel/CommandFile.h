#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace corvanta::ot {

// What one run is asked to do: the input file, the three models and where the two output
// tables go.
struct CostRun {
  std::string inputPath;              // field 3
  std::vector<std::int32_t> models;   // fields 9, 10, 11: historical, marginal, future
  std::string outputFolder;           // field 17
  std::string costTable;              // field 23, a table name without ".dbf"
  std::string impTable;               // field 27
};

inline constexpr int kCommandFields = 27;

// Reads the one-line command file. Every field is checked: the fixed flags must be as the
// program writes them, the model ids whole numbers, the paths and names present, the table
// names plain names. "" and `run` filled, or the reason it is refused.
std::string ReadCommandFile(const std::string& path, CostRun& run);

}  // namespace corvanta::ot
