/*
 * Writes the data folder and the sample bid, then reads each table twice, through our engine and
 * through a Python script using dbfread, and compares the two. The script prints tab-separated
 * lines, which ParseDump sorts into field descriptions and values by table. Compared are the
 * fields in their order, the number of rows and each value: numbers by value, the rest as escaped
 * text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "support/FileSys.h"
#include "testsupport/DbfSession.h"
#include "testsupport/Python.h"
#include "testsupport/TempDir.h"
#include "tools/SampleData.h"
#include "tools/SampleTables.h"

namespace corvanta::sample {
namespace {

using test::DbfSession;
using test::OpenedTable;

// Our text as the dump script writes it.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      // A backslash is doubled so that a real tab, written as \t, stays distinct from a backslash
      // followed by a "t". Tabs and line ends need escaping because they separate the parts and
      // lines of the dump.
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

// Rows are numbered from 1, as the comparison looks them up. Values stay escaped, so our side is
// escaped to match.
struct Dump {
  std::map<std::string, std::vector<std::string>> fields;  // table -> "name type len dec"
  std::map<std::string, std::map<int, std::map<std::string, std::string>>> values;  // table -> row -> field
};

// An "F" line has six parts (mark, table, name, type, length, decimals), a "V" line five (mark,
// table, row, field, value). Lines of another shape are skipped.
Dump ParseDump(const std::string& text) {
  Dump dump;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> parts;
    std::size_t start = 0, tab;
    while ((tab = line.find('\t', start)) != std::string::npos) {
      parts.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    // The rest after the last tab counts even when empty: a blank value still gives a "V" line its
    // fifth part, and parts[0] exists on an empty line.
    parts.push_back(line.substr(start));
    if (parts[0] == "F" && parts.size() == 6)
      dump.fields[parts[1]].push_back(parts[2] + " " + parts[3] + " " + parts[4] + " " + parts[5]);
    else if (parts[0] == "V" && parts.size() == 5)
      dump.values[parts[1]][std::stoi(parts[2])][parts[3]] = parts[4];
  }
  return dump;
}

// Both blank, or the same number.
bool SameNumber(const std::string& ours, const std::string& theirs) {
  // A blank number is not zero: blank against "0" is a difference.
  if (ours.empty() || theirs.empty()) return ours.empty() && theirs.empty();
  // Compared by value, because "2.50" and "2.5" are the same number written differently.
  return std::abs(std::stod(ours) - std::stod(theirs)) < 1e-9;
}

// Every table the tool writes, as Debian's dbfread reads it, equals what our engine reads.
TEST(SampleDataInterop, DbfreadReadsEveryTableAsOurEngineDoes) {
  DbfSession session;
  std::string data = session / "Data", bids = session / "Bid";
  std::string error;
  ASSERT_TRUE(MakeDataFolder(data, error)) << error;
  ASSERT_TRUE(MakeSampleBid(bids, error)) << error;

  struct Folder {
    std::string path;
    std::vector<std::string> tables;
  };
  const Folder folders[] = {
      {data, {"Services", "Country", "Postal", "Uszip", "Uspostal", "Results", "ShipmentData", "BidStatus"}},
      {bids, {kSampleBid + "Head", kSampleBid + "Tail"}},
  };
  const std::string script = test::ReadFile(CORVANTA_TOOLS_TEST_DIR "/dbfread_dump.py");
  ASSERT_FALSE(script.empty());
  for (const Folder& folder : folders) {
    // The script gets the folder first, then the names of the tables to dump from it.
    std::vector<std::string> args{folder.path};
    args.insert(args.end(), folder.tables.begin(), folder.tables.end());
    int status = 0;
    Dump dump = ParseDump(test::RunPython(script, args, status));
    ASSERT_EQ(status, 0) << folder.path;

    for (const std::string& name : folder.tables) {
      SCOPED_TRACE(name);
      OpenedTable table(session.handle(), FileSys::Join(folder.path, name));
      ASSERT_TRUE(table);
      std::vector<test::FieldShape> shapes = test::FieldShapes(table.get());
      std::vector<std::string> ours;
      for (const test::FieldShape& f : shapes)
        ours.push_back(f.name + " " + f.type + " " + std::to_string(f.len) + " " + std::to_string(f.dec));
      EXPECT_EQ(ours, dump.fields[name]);

      std::vector<test::TableRow> rows = test::ReadRows(table.get());
      // A table without rows has no "V" lines; the lookup then yields an empty map, and 0 equals
      // 0.
      ASSERT_EQ(rows.size(), dump.values[name].size());
      for (std::size_t r = 0; r < rows.size(); ++r) {
        // Our rows count from 0 and the dump's from 1, so r = 0 is compared with row 1.
        std::map<std::string, std::string>& theirs = dump.values[name][static_cast<int>(r + 1)];
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
          const auto& [field, value] = rows[r][i];
          SCOPED_TRACE(field + " of row " + std::to_string(r + 1));
          // Without this check, the lookup by [] would add a missing field as empty text, which
          // would pass for a blank value.
          ASSERT_TRUE(theirs.count(field));
          if (shapes[i].type == 'N')
            EXPECT_TRUE(SameNumber(value, theirs[field])) << value << " / " << theirs[field];
          else
            EXPECT_EQ(Escaped(value), theirs[field]);
        }
      }
    }
  }
}

}  // namespace
}  // namespace corvanta::sample
