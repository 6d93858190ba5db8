// The small helpers of the cycle and the stages: whole numbers, folder paths, file moves.
#include <gtest/gtest.h>

#include <filesystem>

#include "rater/Rater.h"
#include "testsupport/TempDir.h"

namespace corvanta::test {
namespace {

using corvanta::TMainRateForm;

// Checks three static helpers of TMainRateForm with tables of cases, so no window is started. The
// number and path helpers turn a text into a result, while the move helper works on real files,
// with a fresh folder for each case and a comparison of everything left in it.
TEST(StrToIntZero, WholeNumbersOrZero) {
  // A leading blank and a sign are allowed, a trailing blank is not. A number outside 32 bits
  // gives 0 and is not cut to the limit: 2147483647 passes, 2147483648 becomes 0.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"12", 12},         {" 7", 7},          {"7 ", 0},          {"-3", -3},           {"+5", 5},
      {"12abc", 0},       {"", 0},            {" ", 0},           {"-", 0},             {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},             {"2147483648", 0},  {"99999999999", 0},   {"$1F", 31},
      {"0x1f", 31},       {"-$10", -16},      {"$", 0},           {"0x", 0},            {"1.5", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TMainRateForm::StrToIntZero(text), value) << '"' << text << '"';
}

TEST(StripTrailingBackslash, OneTrailingSeparator) {
  // At most one separator is removed, so two leave one, and the root "/" becomes an empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"/srv/bids/", "/srv/bids"}, {"/srv/bids//", "/srv/bids/"}, {"/srv/bids", "/srv/bids"}, {"", ""}, {"/", ""}};
  for (const auto& [path, stripped] : cases) EXPECT_EQ(TMainRateForm::StripTrailingBackslash(path), stripped) << path;
}

TEST(MoveFileReplace, ReplacesTheTargetUnlessBothNameOneFile) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> before;  // files and contents
    std::string source, target;
    std::vector<std::pair<std::string, std::string>> after;
  };
  // Where source and target name one file, it must survive: clearing the target first would
  // destroy the source.
  const Case cases[] = {
      {"a new target", {{"a", "A"}}, "a", "b", {{"b", "A"}}},
      {"an existing target", {{"a", "A"}, {"b", "B"}}, "a", "b", {{"b", "A"}}},
      {"a target of other case", {{"a", "A"}, {"B", "B"}}, "a", "b", {{"b", "A"}}},
      {"the same path without regard to case or blanks", {{"a", "A"}}, " a ", "A", {{"a", "A"}}},
      {"the same file spelt otherwise", {{"a", "A"}}, "a", "./a", {{"a", "A"}}},
      {"no source clears the target", {{"b", "B"}}, "a", "b", {}},
      {"a failed move leaves the source", {{"a", "A"}}, "a", "missing/b", {{"a", "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [f, content] : c.before) WriteFile(dir / f, content);
    auto path = [&](const std::string& p) {
      // Blanks around the name stay outside the folder.
      const auto first = p.find_first_not_of(' ');
      // " a " becomes a blank, the folder, "/a" and a blank, so the blanks surround the full path.
      return p.substr(0, first) + dir.path() + "/" + p.substr(first);
    };
    TMainRateForm::MoveFileReplace(path(c.source), path(c.target));
    std::vector<std::pair<std::string, std::string>> after;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.is_regular_file()) after.emplace_back(e.path().filename().string(), ReadFile(e.path().string()));
    // A directory is listed in no fixed order.
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, c.after);
  }
}

}  // namespace
}  // namespace corvanta::test
