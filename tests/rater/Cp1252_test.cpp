// The memo's Windows-1252 decoding: every byte has its character and comes back unchanged.
#include <gtest/gtest.h>

#include "rater/Cp1252.h"

namespace corvanta {
namespace {

TEST(Cp1252, EveryByteDecodesToItsCharacterAndBack) {
  // The 32 bytes 0x80-0x9F; the five unassigned ones keep their C1 control.
  const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                             0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string byte(1, static_cast<char>(b));
    const QString text = FromCp1252(byte);
    ASSERT_EQ(text.size(), 1);
    const char16_t expected = b >= 0x80 && b < 0xA0 ? high[b - 0x80] : static_cast<char16_t>(b);
    EXPECT_EQ(text[0].unicode(), expected);
    EXPECT_EQ(ToCp1252(text), byte);
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
}

TEST(Cp1252, CharactersOutsideItBecomeQuestionMarks) {
  EXPECT_EQ(ToCp1252(QString::fromUtf8("\u20AC\u0100\u4E2D")), "\x80??");
}

}  // namespace
}  // namespace corvanta
