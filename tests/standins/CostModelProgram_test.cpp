// The stand-in cost-model program, run as a child process as the cost-model stage runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CodeBase.h"
#include "support/Util.h"
#include "testsupport/Process.h"
#include "testsupport/Python.h"
#include "testsupport/TempDir.h"
#include "testsupport/TempProgramFolder.h"

namespace fs = std::filesystem;
using namespace corvanta;
using corvanta::test::ReadFile;
using corvanta::test::TempDir;
using corvanta::test::TempProgramFolder;
using corvanta::test::WriteFile;

namespace {

// One input line: 84 fields with the ones the stand-in reads set.
std::string Line(const std::string& pieces, const std::string& weight, const std::string& kind,
                 const std::string& prod, const std::string& recNo) {
  // Indexes count from zero, so f[41] is the 42nd field. The first field stays empty and the line
  // therefore starts with a comma; the bad-input test relies on this when it cuts one character to
  // get 83 fields.
  std::vector<std::string> f(84);
  f[13] = "3";
  f[41] = pieces;
  f[45] = weight;
  f[53] = kind;
  f[55] = prod;
  f[74] = recNo;
  std::string line;
  for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
  return line;
}

// Each test writes a command file and an input file to dir_, runs the program and reads the tables
// it leaves there. The child's output and error texts go to errDir_, so that a listing of dir_
// shows only the test's own files and what the program wrote.
class CostModelProgram : public ::testing::Test {
 protected:
  // Gives one line of 27 comma-separated fields, provided that `models` holds exactly three ids.
  // An empty `out` means the tables go to the folder that also holds the input.
  std::string Command(const std::string& models = "15341,15347,15345", const std::string& out = "") {
    return ",," + dir_ / "Vrin1.txt" + ",T,T,T,F,," + models + ",D,P,CAD,,T," + (out.empty() ? dir_.path() : out) +
           ",T,F,F,F,T,b1COST,,,,b1IMP\r\n";
  }
  // An empty list gives a file with the FORMAT line alone.
  void WriteInput(const std::vector<std::string>& lines) {
    std::string text = "FORMAT 11\r\n";
    for (const std::string& l : lines) text += l + "\r\n";
    WriteFile(dir_ / "Vrin1.txt", text);
  }
  // Runs the program on the command file; its exit status, standard error in `error_`.
  int Run(const std::vector<std::string>& args = {"cmdhh", "secret", "ot_local"},
          const std::string& commandFile = "testdde1.txt") {
    std::vector<std::string> argv = {TempProgramFolder::BuildProgramFolder() + "/ot2tulix"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The command file's path is added only to a full set of three arguments, so a shorter list
    // reaches the program as it is and tests the usage error.
    if (args.size() == 3) argv.push_back(dir_ / commandFile);
    const int status = test::RunProgram(argv, "", errDir_ / "out", errDir_ / "err");
    error_ = ReadFile(errDir_ / "err");
    return status;
  }
  // Every row of a table as its fields' texts, in record order.
  std::vector<std::vector<std::string>> Rows(const std::string& path, const std::vector<std::string>& fields) {
    std::vector<std::vector<std::string>> rows;
    const Code4 session = OpenData();
    const Data4 t = mOpen(session, path, "");
    EXPECT_NE(t, 0u) << path;
    // The check above does not end the function. For a table that did not open, the loop starts at
    // end of file, so no row is read and the session is still closed.
    for (int rc = t ? d4top(t) : kDbEof; rc == kDbOk; rc = d4skip(t, 1)) {
      rows.emplace_back();
      for (const std::string& f : fields) {
        std::string v;
        fetch(t, f, v);
        rows.back().push_back(v);
      }
    }
    CloseData(session);
    return rows;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before tests compare them.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_, errDir_;
  std::string error_;
};

TEST_F(CostModelProgram, WritesOneCostRowPerLineAndModelWithTheDocumentedCosts) {
  WriteFile(dir_ / "testdde1.txt", Command());
  WriteInput({Line("2", "1.500", "DOM", "PKG", "1"), Line("1", "0.500", "WW", "LTR", "7"),
              Line("4", "2.000", "TB", "PKG", "3")});
  ASSERT_EQ(Run(), 0) << error_;
  EXPECT_EQ(error_, "");
  const auto rows = Rows(dir_ / "b1COST.dbf", {"model_id", "misc1", "pu", "ls", "iis"});
  // Rows come by input line, then by model in command order. In the formulas i is the cost
  // column's number: 1 for pu, 2 for ls, 26 for iis. For the first line, 2 pieces of 1.5, iis is 2
  // x (0.26 + 0.0015) = 0.523, and the second model takes 0.8 of that, 0.4184.
  const std::vector<std::vector<std::string>> expected = {
      {"15341", "1", "0.02300", "0.04300", "0.52300"},  // 2 x (i/100 + 1.5/1000)
      {"15347", "1", "0.01840", "0.03440", "0.41840"},  // x 0.8
      {"15345", "1", "0.02760", "0.05160", "0.62760"},  // x 1.2
      {"15341", "7", "0.01050", "0.02050", "0.26050"},  // WW 2 x LTR 0.5 x 1 x (i/100 + 0.0005)
      {"15347", "7", "0.00840", "0.01640", "0.20840"},
      {"15345", "7", "0.01260", "0.02460", "0.31260"},
      {"15341", "3", "0.07200", "0.13200", "1.57200"},  // TB 1.5 x 4 x (i/100 + 0.002)
      {"15347", "3", "0.05760", "0.10560", "1.25760"},
      {"15345", "3", "0.08640", "0.15840", "1.88640"},
  };
  EXPECT_EQ(rows, expected);
  const auto imp = Rows(dir_ / "b1IMP.dbf", {"model_id", "misc1", "total"});
  ASSERT_EQ(imp.size(), 9u);
  // The total is the sum of all 26 cost columns: i/100 for i from 1 to 26 adds up to 3.51, and the
  // weight part is counted 26 times, so 2 x 3.549 = 7.098.
  EXPECT_EQ(imp[0], (std::vector<std::string>{"15341", "1", "7.09800"}));  // 2 x (3.51 + 26 x 0.0015)
  EXPECT_EQ(Files(), (std::vector<std::string>{"Vrin1.txt", "b1COST.dbf", "b1IMP.dbf", "testdde1.txt"}));

  // Other programs read both tables.
  int status = -1;
  const std::string out = test::RunPython(
      "import sys, dbfread\n"
      "for p in sys.argv[1:]:\n"
      "  rows = list(dbfread.DBF(p))\n"
      "  print(len(rows), sorted(rows[0].keys())[:3], rows[-1]['MISC1'])\n",
      {dir_ / "b1COST.dbf", dir_ / "b1IMP.dbf"}, status);
  EXPECT_EQ(status, 0);
  // The last row belongs to record 3, although 7 is the highest number: the tables keep the order
  // of the input lines and are not sorted by record number.
  EXPECT_EQ(out, "9 ['ADV', 'AFD', 'AFO'] 3\n9 ['MISC1', 'MODEL_ID', 'TOTAL'] 3\n");
}

TEST_F(CostModelProgram, AModelIdGivenTwiceGetsOneRowAndAHeaderAloneGivesEmptyTables) {
  WriteFile(dir_ / "testdde1.txt", Command("5,5,6"));
  WriteInput({Line("1", "0.000", "DOM", "PKG", "1")});
  ASSERT_EQ(Run(), 0) << error_;
  // The factor belongs to the place in the command, not to the count of different ids. Model 5
  // takes its first place, factor 1, and model 6 keeps the third, so its pu is 0.01 x 1.2 = 0.012.
  EXPECT_EQ(Rows(dir_ / "b1COST.dbf", {"model_id", "pu"}),
            (std::vector<std::vector<std::string>>{{"5", "0.01000"}, {"6", "0.01200"}}));

  // The tables of the run above are still in the folder, so this also shows that a new run
  // replaces their rows.
  WriteInput({});
  ASSERT_EQ(Run(), 0) << error_;
  EXPECT_TRUE(Rows(dir_ / "b1COST.dbf", {"model_id"}).empty());
  EXPECT_TRUE(Rows(dir_ / "b1IMP.dbf", {"model_id"}).empty());
}

TEST_F(CostModelProgram, BadInputEndsItWithOneLineAndNoTable) {
  const std::string good = Line("1", "1.000", "DOM", "PKG", "1");
  struct Case {
    const char* what;
    std::string command;   // "" = no command file
    std::string input;     // "" = no input file
    const char* message;   // the start of the line after "ot2tulix: "
  };
  const std::string in = "FORMAT 11\r\n" + good + "\r\n";
  // Each case spoils one thing. Cutting the first character removes the empty first field, which
  // turns 27 command fields into 26 and 84 input fields into 83. The case with market kind XX puts
  // a good line before the bad one, so the program has already met a valid shipment when it fails.
  const Case cases[] = {
      {"no command file", "", in, "cannot read the command file"},
      {"26 fields", Command().substr(1), in, "command file"},
      {"a flag changed", [&] { std::string c = Command(); c.replace(c.find(",T,T,T,"), 7, ",T,F,T,"); return c; }(), in, "command file"},
      {"a model id that is no number", Command("15341,x,15345"), in, "command file"},
      {"two lines", Command() + Command(), in, "command file"},
      {"no input file", Command(), "", "cannot read the input file"},
      {"no FORMAT line", Command(), good + "\r\n", "input file"},
      {"83 fields", Command(), "FORMAT 11\r\n" + good.substr(1) + "\r\n", "input file"},
      {"a market kind", Command(), "FORMAT 11\r\n" + good + "\r\n" + Line("1", "1.000", "XX", "PKG", "2") + "\r\n", "input file"},
      {"pieces that are no number", Command(), "FORMAT 11\r\n" + Line("1 ", "1.000", "DOM", "PKG", "1") + "\r\n", "input file"},
      {"a weight that is no number", Command(), "FORMAT 11\r\n" + Line("1", "x", "DOM", "PKG", "1") + "\r\n", "input file"},
      {"no record number", Command(), "FORMAT 11\r\n" + Line("1", "1.000", "DOM", "PKG", "") + "\r\n", "input file"},
      {"record number 0", Command(), "FORMAT 11\r\n" + Line("1", "1.000", "DOM", "PKG", "0") + "\r\n", "input file"},
      {"no output folder", Command("15341,15347,15345", dir_ / "missing"), in, "the output folder"},
      {"an output folder that is a file", Command("15341,15347,15345", dir_ / "Vrin1.txt"), in, "the output folder"},
  };
  for (const Case& c : cases) {
    // Both files are removed first; otherwise a case with an empty text would run on the file of
    // the case before it.
    fs::remove(dir_ / "testdde1.txt");
    fs::remove(dir_ / "Vrin1.txt");
    if (!c.command.empty()) WriteFile(dir_ / "testdde1.txt", c.command);
    if (!c.input.empty()) WriteFile(dir_ / "Vrin1.txt", c.input);
    EXPECT_EQ(Run(), 1) << c.what;
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(error_.rfind(std::string("ot2tulix: ") + c.message, 0), 0u) << c.what << ": " << error_;
    EXPECT_EQ(std::count(error_.begin(), error_.end(), '\n'), 1) << c.what;
    // The password is one of the command-line arguments and must not be repeated in an error
    // message.
    EXPECT_EQ(error_.find("secret"), std::string::npos);
    // A failed run may leave no table, not even one with the rows of the lines before the bad one.
    for (const std::string& name : Files())
      EXPECT_TRUE(name == "testdde1.txt" || name == "Vrin1.txt") << c.what << " left " << name;
  }
  // Wrong usage has its own exit status, 2, apart from the 1 for bad files.
  EXPECT_EQ(Run({"u", "p"}), 2) << "usage";
}

TEST_F(CostModelProgram, AnEmptyNumberIsZeroForItsLineAndTheOtherLinesKeepTheirCosts) {
  WriteFile(dir_ / "testdde1.txt", Command("1,2,3"));
  WriteInput({Line("", "1.500", "DOM", "PKG", "1"), Line("2", "", "DOM", "PKG", "2"), Line("2", "1.500", "DOM", "PKG", "3")});
  ASSERT_EQ(Run(), 0) << error_;
  const std::vector<std::vector<std::string>> historical = {
      {"1", "1", "0.00000", "0.00000"},  // no pieces: nothing to cost
      {"1", "2", "0.02000", "0.52000"},  // 2 x (i/100 + 0)
      {"1", "3", "0.02300", "0.52300"},
  };
  const auto rows = Rows(dir_ / "b1COST.dbf", {"model_id", "misc1", "pu", "iis"});
  ASSERT_EQ(rows.size(), 9u);
  // Three models give three rows per line, so the first model's rows are at 0, 3 and 6.
  EXPECT_EQ((std::vector<std::vector<std::string>>{rows[0], rows[3], rows[6]}), historical);
}

TEST_F(CostModelProgram, OpensThePathsItIsGivenExactlyAsGiven) {
  // A name that differs from the file's only in letter case names no file on Linux.
  const std::string in = "FORMAT 11\r\n" + Line("1", "1.000", "DOM", "PKG", "1") + "\r\n";
  fs::create_directory(dir_ / "Out");
  const std::string command = Command();
  struct Case {
    const char* what;
    std::string command;
    std::string commandFile;  // the name given on the command line
    const char* message;
  };
  auto with = [&](const std::string& from, const std::string& to) {
    std::string c = command;
    // Replaces the first match only. The text must occur in the command, or replace throws
    // out_of_range.
    c.replace(c.find(from), from.size(), to);
    return c;
  };
  const Case cases[] = {
      {"the command file", command, "TestDDE1.txt", "cannot read the command file"},
      {"the input file", with("/Vrin1.txt,", "/vrin1.txt,"), "testdde1.txt", "cannot read the input file"},
      {"the output folder", Command("15341,15347,15345", dir_ / "out"), "testdde1.txt", "the output folder"},
  };
  for (const Case& c : cases) {
    WriteFile(dir_ / "testdde1.txt", c.command);
    WriteFile(dir_ / "Vrin1.txt", in);
    EXPECT_EQ(Run({"cmdhh", "secret", "ot_local"}, c.commandFile), 1) << c.what;
    EXPECT_EQ(error_.rfind(std::string("ot2tulix: ") + c.message, 0), 0u) << c.what << ": " << error_;
    // The listing includes the folder "Out" itself; it and the unchanged names show that no "out"
    // was created beside it.
    EXPECT_EQ(Files(), (std::vector<std::string>{"Out", "Vrin1.txt", "testdde1.txt"})) << c.what;
    EXPECT_TRUE(fs::is_empty(dir_ / "Out")) << c.what;
  }

  // Given as they are, the tables go exactly where they are named, beside any of another case.
  WriteFile(dir_ / "Out/B1cost.dbf", "another program's file");
  WriteFile(dir_ / "testdde1.txt", Command("15341,15347,15345", dir_ / "Out"));
  ASSERT_EQ(Run(), 0) << error_;
  // One input line for three models gives three rows.
  EXPECT_EQ(Rows(dir_ / "Out/b1COST.dbf", {"misc1"}).size(), 3u);
  EXPECT_EQ(ReadFile(dir_ / "Out/B1cost.dbf"), "another program's file");
  EXPECT_TRUE(fs::exists(dir_ / "Out/b1IMP.dbf"));
}

}  // namespace
