/*
 * Reads a command file of one line with 27 comma-separated fields and refuses it at the first
 * thing that differs from what is expected. The line and field counts are checked first, which
 * makes the later access by field number valid. Then come the fixed fields, and last the ones that
 * vary, which are copied into the run.
 */
#include "CommandFile.h"

#include "ExactFiles.h"
#include "Fields.h"
#include "support/AsciiCase.h"
#include "support/Format.h"
#include "support/WholeNumber.h"

namespace corvanta::ot {
namespace {

// The fields whose content is fixed, 1-based; every other field is named below.
struct Fixed {
  int field;
  const char* value;
};
// These 20 fields and the seven that vary (3, 9, 10, 11, 17, 23, 27) make up the 27.
constexpr Fixed kFixed[] = {{1, ""},  {2, ""},  {4, "T"},  {5, "T"},  {6, "T"},  {7, "F"},
                            {8, ""},  {12, "D"}, {13, "P"}, {14, "CAD"}, {15, ""}, {16, "T"},
                            {18, "T"}, {19, "F"}, {20, "F"}, {21, "F"}, {22, "T"}, {24, ""},
                            {25, ""}, {26, ""}};

bool PlainName(const std::string& name) {
  // The explicit length 3 keeps the NUL character in the set; without it the string would end
  // before it.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

std::string ReadCommandFile(const std::string& path, CostRun& run) {
  std::string text;
  if (!ReadExactly(path, text)) return "cannot read the command file " + path;
  // The lines are views into `text`, which therefore has to outlive them.
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.size() != 1) return Format("command file %s: %d lines, 1 expected", path, static_cast<int>(lines.size()));
  const std::vector<std::string> f = SplitCommas(lines[0]);
  if (f.size() != kCommandFields)
    return Format("command file %s: %d fields, %d expected", path, static_cast<int>(f.size()), kCommandFields);
  for (const Fixed& fixed : kFixed)
    if (f[fixed.field - 1] != fixed.value)
      return Format("command file %s: field %d is \"%s\", \"%s\" expected", path, fixed.field,
                    f[fixed.field - 1], fixed.value);
  // Clears what an earlier call left. A refusal further down leaves `run` partly filled, so it is
  // to be used only after an empty answer.
  run = CostRun{};
  run.inputPath = f[2];
  if (run.inputPath.empty()) return Format("command file %s: field 3 (input file) is empty", path);
  for (int field : {9, 10, 11}) {
    std::int32_t id = 0;
    if (!TryWholeNumber(f[field - 1], id))
      return Format("command file %s: field %d (model id) is \"%s\", not a whole number", path, field, f[field - 1]);
    run.models.push_back(id);
  }
  run.outputFolder = f[16];
  if (run.outputFolder.empty()) return Format("command file %s: field 17 (output folder) is empty", path);
  run.costTable = f[22];
  run.impTable = f[26];
  for (int field : {23, 27})
    if (!PlainName(f[field - 1]))
      return Format("command file %s: field %d (table name) is \"%s\", not a plain name", path, field, f[field - 1]);
  // Both tables go into one folder, so names that differ only in letter case are refused as well.
  if (EqualNoCase(run.costTable, run.impTable)) return Format("command file %s: fields 23 and 27 name one table", path);
  return "";
}

}  // namespace corvanta::ot
