/*
 * Checks how index key expressions compile against a record's fields, what key bytes they give and
 * how those bytes sort. Compile settles the key's type and length once; Evaluate then builds a key
 * from a record's current bytes, and SeekKey brings search text into the same form. Binary keys
 * are mostly compared with KeyEncode's own results, so the KeyEncode tests at the end, which use
 * literal bytes and day numbers, are what pin those forms down.
 */
#include "support/dbase/KeyExpr.h"

#include <gtest/gtest.h>

#include "FakeRecord.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <random>

#include "testsupport/Process.h"
#include "testsupport/TempDir.h"

namespace corvanta::dbase {
namespace {

using test::FakeRecord;

// Copies the bytes as they lie in memory, which is lowest byte first on a little-endian host, the
// form in which an 'I' field is held.
std::string Int32LE(std::int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}
std::string DoubleLE(double v) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &v, 8);
  return s;
}

// Offers the field types that expressions accept or refuse; notes and stamp serve only the
// refusals. FakeRecord fills values up to the field length, so market is held as "CA " and city
// keeps its two leading blanks.
FakeRecord TailRecord() {
  FakeRecord r;
  r.Field("market", 'C', 3, 0, "CA")
      .Field("letter", 'L', 1, 0, "T")
      .Field("svc_level", 'N', 2, 0, " 7")
      .Field("name", 'C', 10, 0, "Smith")
      .Field("city", 'C', 8, 0, "  Oslo")
      .Field("Zone", 'N', 5, 2, "  7.00")
      .Field("shipped", 'D', 8, 0, "20240131")
      .Field("count", 'I', 4, 0, Int32LE(-42))
      .Field("weight", 'B', 8, 0, DoubleLE(2.5))
      .Field("notes", 'M', 10, 0, "")
      .Field("stamp", 'T', 8, 0, "");
  return r;
}

// The text and the compiler's reason go into the failure message. The expression is returned as a
// copy, so it outlives the local result.
KeyExpr MustCompile(const std::string& text, const RecordView& schema) {
  std::string error;
  auto expr = KeyExpr::Compile(text, schema, &error);
  EXPECT_TRUE(expr) << text << ": " << error;
  return *expr;
}

TEST(KeyExprTest, CharacterKeysHaveTheWidthOfTheExpression) {
  const FakeRecord r = TailRecord();
  struct Case {
    // The widest value the expression can give, not the length of this row's value: market 3, IIF
    // 1 and STR 2 make 6. An index needs one key width for all its rows.
    const char* text;
    int length;
    const char* key;
  } cases[] = {
      {"market+IIF(letter,\"1\",\"0\")+STR(svc_level,2)", 6, "CA 1 7"},
      {"name", 10, "Smith     "},
      {"UPPER(name)", 10, "SMITH     "},
      {"upper(NAME)+market", 13, "SMITH     CA "},
      // TRIM shortens the value, the key keeps the full width (as FoxPro pads it).
      {"TRIM(name)+market", 13, "SmithCA       "},
      {"RTRIM(name)+\"|\"", 11, "Smith|     "},
      {"LTRIM(city)+\"|\"", 9, "Oslo  |  "},
      {"ALLTRIM(city)", 8, "Oslo    "},
      {"DTOS(shipped)+market", 11, "20240131CA "},
      {"STR(Zone,6,2)", 6, "  7.00"},
      {"STR(count)", 10, "       -42"},
      {"IIF(.NOT. letter, 'pkg', [letter])", 6, "letter"},
      {"IIF(svc_level > 5 .AND. market = \"CA\", \"Y\", \"N\")", 1, "Y"},
      {"SUBSTR(name,2,3)+LEFT(market,1)+RIGHT(name,3)", 7, "mitC   "},
      {"name-market", 13, "SmithCA      "},
      {"Tail->market", 3, "CA "},
  };
  // Two cases worth tracing: SUBSTR gives "mit", LEFT gives "C" and RIGHT takes three padding
  // blanks, hence "mitC   ". The minus operator moves the trailing blanks of name behind market,
  // so the letters join while the width stays 10 + 3 = 13.
  for (const Case& c : cases) {
    const KeyExpr e = MustCompile(c.text, r);
    EXPECT_EQ(e.Type(), KeyType::Character) << c.text;
    EXPECT_EQ(e.Length(), c.length) << c.text;
    EXPECT_EQ(e.Evaluate(r), KeyEncode::Character(c.key, c.length)) << c.text;
  }
}

// Windows-1252 names keep their bytes above 127 in UPPER and LOWER keys, also where the
// C library's case functions would change them: an index must read the same on every
// machine (the window's toolkit sets the locale at start-up).
TEST(KeyExprTest, UpperAndLowerChangeOnlyAsciiLettersWhateverTheLocale) {
  corvanta::test::TempDir dir;
  // The locale is built into the temporary folder and found through LOCPATH, so the machine needs
  // no such locale installed. If localedef is absent or fails, the checks below still run in the C
  // locale.
  const bool latin1 = corvanta::test::RunProgram({"localedef", "-i", "en_US", "-f", "ISO-8859-1",
                                                  dir / "en_US.ISO-8859-1"}) == 0;
  ::setenv("LOCPATH", dir.path().c_str(), 1);
  const bool set = latin1 && std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") != nullptr;
  if (set) {
    EXPECT_EQ(std::toupper(0xE9), 0xC9);  // the locale would change them
  }
  FakeRecord r;
  // The literal is split after \xC0 because a hex escape takes in every hex digit that follows,
  // and "b" is one. The value has 8 bytes, so the 10-byte keys below end in two blanks.
  r.Field("name", 'C', 10, 0, "\xE9t\xE9 \xC0" "b\xFF\xDF");
  EXPECT_EQ(MustCompile("UPPER(name)", r).Evaluate(r), "\xE9T\xE9 \xC0" "B\xFF\xDF  ");
  EXPECT_EQ(MustCompile("LOWER(name)", r).Evaluate(r), "\xE9t\xE9 \xC0" "b\xFF\xDF  ");
  // Locale and environment belong to the whole process and would leak into later tests. They are
  // put back before GTEST_SKIP, which returns from the test.
  std::setlocale(LC_CTYPE, "C");
  ::unsetenv("LOCPATH");
  if (!set) GTEST_SKIP() << "no ISO-8859-1 locale could be made here; checked in the C locale only";
}

TEST(KeyExprTest, ExpansionKeyFollowsTheRow) {
  FakeRecord r = TailRecord();
  // One compiled expression serves changing rows. With market "US ", a false letter and level 12
  // the parts are "US ", "0" and "12".
  const KeyExpr e = MustCompile("market+IIF(letter,\"1\",\"0\")+STR(svc_level,2)", r);
  r.Set("letter", "F");
  r.Set("svc_level", "12");
  r.Set("market", "US");
  EXPECT_EQ(e.Evaluate(r), "US 012");
  r.Set("letter", " ");  // not initialised counts as false
  EXPECT_EQ(e.Evaluate(r), "US 012");
  EXPECT_EQ(e.SeekKey("US 012"), "US 012");
  EXPECT_EQ(e.SeekKey("US"), "US");  // a prefix, not padded
  // Text beyond the key's six bytes is cut off.
  EXPECT_EQ(e.SeekKey("US 012 and more"), "US 012");
}

// Halves round away from zero, so -2.5 gives -3, and 1.005 gives 1.01 although the nearest double
// lies just below it. A result rounded to zero loses its minus sign. When the width is too small,
// decimals are given up first, as 12.5 in three places becomes " 13"; if the whole part does not
// fit either, the key is all stars.
TEST(KeyExprTest, StrRoundsAndFitsAsXBaseDoes) {
  FakeRecord r;
  r.Field("n", 'N', 12, 4, "");
  struct Case {
    const char* value;
    const char* text;
    const char* key;
  } cases[] = {
      {"2.5", "STR(n,3)", "  3"},       {"-2.5", "STR(n,3)", " -3"},
      {"1.005", "STR(n,5,2)", " 1.01"}, {"-0.4", "STR(n,2)", " 0"},
      {"123456", "STR(n,3)", "***"},    {"12.5", "STR(n,3,1)", " 13"},
      {"7", "STR(n)", "         7"},    {"3.14159", "STR(n,6,3)", " 3.142"},
      {"", "STR(n,4)", "   0"},         {"abc", "STR(n,4)", "   0"},
      {"1e300", "STR(n,4,18)", "****"},
  };
  for (const Case& c : cases) {
    // Set pads to the field's 12 bytes, so the empty value is a blank field; like "abc", it counts
    // as 0.
    r.Set("n", c.value);
    EXPECT_EQ(MustCompile(c.text, r).Evaluate(r), c.key) << c.text << " of " << c.value;
  }
}

TEST(KeyExprTest, BinaryKeysUseTheSortableForms) {
  const FakeRecord r = TailRecord();
  const KeyExpr zone = MustCompile("Zone", r);
  EXPECT_EQ(zone.Type(), KeyType::Numeric);
  EXPECT_EQ(zone.Length(), 8);
  EXPECT_EQ(zone.Evaluate(r), KeyEncode::Number(7.0));
  // A numeric tag is sought with the number's decimal text, however it is padded.
  EXPECT_EQ(zone.SeekKey("7"), zone.Evaluate(r));
  EXPECT_EQ(zone.SeekKey("  7.00"), zone.Evaluate(r));
  EXPECT_EQ(zone.SeekKey("-1"), KeyEncode::Number(-1.0));

  // Arithmetic on a field makes an ordinary numeric key: 2.5 + 1 is 3.5.
  const KeyExpr weight = MustCompile("weight+1", r);
  EXPECT_EQ(weight.Type(), KeyType::Numeric);
  EXPECT_EQ(weight.Evaluate(r), KeyEncode::Number(3.5));

  // A date key is the day number in the numeric form. Adding 1 to the date moves it by one day,
  // here across the end of January.
  const KeyExpr date = MustCompile("shipped", r);
  EXPECT_EQ(date.Type(), KeyType::Date);
  EXPECT_EQ(date.Evaluate(r), KeyEncode::Number(static_cast<double>(KeyEncode::JulianDay(2024, 1, 31))));
  EXPECT_EQ(date.SeekKey("20240131"), date.Evaluate(r));
  EXPECT_EQ(MustCompile("DTOS(shipped+1)", r).Evaluate(r), "20240201");

  // An 'I' field used alone keeps a 4-byte integer key instead of the 8-byte numeric one.
  const KeyExpr count = MustCompile("count", r);
  EXPECT_EQ(count.Type(), KeyType::Integer);
  EXPECT_EQ(count.Length(), 4);
  EXPECT_EQ(count.Evaluate(r), KeyEncode::Integer(-42));
  EXPECT_EQ(count.SeekKey("-42"), count.Evaluate(r));
}

TEST(KeyExprTest, BlankFieldsGiveTheLowestKeys) {
  FakeRecord r;
  r.Field("d", 'D', 8, 0, "").Field("n", 'N', 6, 2, "");
  // A blank date counts as day 0, far below the number of a real date; as text it is eight blanks,
  // which sort before digits. A blank number shares its key with zero.
  EXPECT_EQ(MustCompile("d", r).Evaluate(r), KeyEncode::Number(0.0));
  EXPECT_EQ(MustCompile("DTOS(d)", r).Evaluate(r), "        ");
  EXPECT_EQ(MustCompile("n", r).Evaluate(r), KeyEncode::Number(0.0));
}

TEST(KeyExprTest, BadExpressionsAreRefusedWithAReason) {
  FakeRecord r = TailRecord();
  // Each of these is a plain field, but joined they would make a key of 300 bytes, which is
  // refused.
  r.Field("wide", 'C', 200, 0, "").Field("wider", 'C', 100, 0, "");
  // Besides broken syntax and unknown names, this covers mixed types, such as an IIF whose
  // branches differ, and values with no key form. The logical field letter is refused as a key of
  // its own, though it is valid as the condition of an IIF.
  const char* bad[] = {
      "",                          "nosuch",
      "STR(",                      "market+",
      "IIF(letter,\"1\",2)",       "IIF(market,\"1\",\"0\")",
      "market+svc_level",          "notes",
      "stamp",                     "letter",
      "wide+wider",                "FOO(market)",
      "STR(svc_level,market)",     "STR(svc_level,0)",
      "\"unterminated",            "market $ name",
      "market)",                   "SUBSTR(market)",
      "LEFT(market,svc_level)",    "\"\"",
  };
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(KeyExpr::Compile(text, r, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // Hostile nesting is refused, not followed down the stack.
  std::string deep = std::string(100000, '(') + "market" + std::string(100000, ')');
  EXPECT_FALSE(KeyExpr::Compile(deep, r, nullptr));
  // A run of minus signs nests without any bracket, so it has to meet a depth limit too. Both
  // calls also pass a null error pointer, which Compile must accept.
  EXPECT_FALSE(KeyExpr::Compile(std::string(50000, '-') + "svc_level", r, nullptr));
}

TEST(KeyEncodeTest, NumbersSortAsTheirBytes) {
  // The bytes run from highest to lowest. Zero and positive numbers get the sign bit set, so 1.0
  // turns from 3F F0 into BF F0; negative ones have all bits inverted, so -1.0 turns from BF F0
  // into 40 0F FF and so on. The explicit length 8 keeps the zero bytes in the literal.
  EXPECT_EQ(KeyEncode::Number(0.0), std::string("\x80\0\0\0\0\0\0\0", 8));
  // Negative zero has a different bit pattern but equals zero, so both need the same key.
  EXPECT_EQ(KeyEncode::Number(-0.0), KeyEncode::Number(0.0));
  EXPECT_EQ(KeyEncode::Number(1.0), std::string("\xBF\xF0\0\0\0\0\0\0", 8));
  EXPECT_EQ(KeyEncode::Number(-1.0), std::string("\x40\x0F\xFF\xFF\xFF\xFF\xFF\xFF", 8));
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dist(-1e6, 1e6);
  std::vector<double> values = {0.0, -0.5, 0.5, 1e-300, -1e-300, 1e300, -1e300};
  for (int i = 0; i < 500; ++i) values.push_back(dist(rng));
  std::vector<std::string> keys;
  for (double v : values) {
    keys.push_back(KeyEncode::Number(v));
    EXPECT_EQ(KeyEncode::DecodeNumber(keys.back()), v);
  }
  // Numbers and keys are sorted separately. std::string compares bytes as unsigned, so the two
  // orders agree at each position only if byte order is number order.
  std::sort(values.begin(), values.end());
  std::sort(keys.begin(), keys.end());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(keys[i], KeyEncode::Number(values[i]));
}

TEST(KeyEncodeTest, IntegersAndDates) {
  // Ascending, as the comparison with the previous entry requires; the values sit at both limits,
  // around zero and at the step from one byte to two.
  const std::int32_t ints[] = {INT32_MIN, -70000, -1, 0, 1, 255, 256, 70000, INT32_MAX};
  for (std::size_t i = 0; i < std::size(ints); ++i) {
    EXPECT_EQ(KeyEncode::DecodeInteger(KeyEncode::Integer(ints[i])), ints[i]);
    if (i > 0) {
      EXPECT_LT(KeyEncode::Integer(ints[i - 1]), KeyEncode::Integer(ints[i]));
    }
  }
  // The sign bit is flipped, which puts zero in the middle of the byte range and negative numbers
  // below it.
  EXPECT_EQ(KeyEncode::Integer(0), std::string("\x80\0\0\0", 4));
  EXPECT_EQ(KeyEncode::JulianDay(2000, 1, 1), 2451545);
  EXPECT_EQ(KeyEncode::JulianDay(1, 1, 1), 1721426);
  EXPECT_EQ(KeyEncode::JulianDay(2024, 2, 29), KeyEncode::JulianDay(2024, 3, 1) - 1);
  // 2023 has no 29 February, and a day that does not exist gives 0.
  EXPECT_EQ(KeyEncode::JulianDay(2023, 2, 29), 0);
  // Seven digits or a month 13 give the same key as a blank date.
  EXPECT_EQ(KeyEncode::Date("2000010"), KeyEncode::Number(0.0));
  EXPECT_EQ(KeyEncode::Date("20001301"), KeyEncode::Number(0.0));
  EXPECT_LT(KeyEncode::Date("19991231"), KeyEncode::Date("20000101"));
}

}  // namespace
}  // namespace corvanta::dbase
