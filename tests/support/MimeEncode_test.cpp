/*
 * Checks the encoders that make text and files fit for mail: Base64, quoted-printable, header
 * lines and header parameters. Short inputs are compared with exact results. Longer ones are
 * checked for the line length limit and then decoded again with the mail test helpers, so the
 * tests do not depend on where a line is broken.
 */
#include "support/MimeEncode.h"

#include <gtest/gtest.h>

#include "testsupport/MailText.h"

namespace corvanta::mime {
namespace {

using namespace std::string_literals;

// Text after the last CR LF counts as a line, but a closing CR LF adds no empty one.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0, end;
  while ((end = text.find("\r\n", pos)) != std::string::npos) {
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  if (pos < text.size()) lines.push_back(text.substr(pos));
  return lines;
}

TEST(MimeEncodeTest, Base64MatchesTheStandardsVectors) {
  // The last pair needs its explicit length because of the NUL. Its bytes 00 FF split into the
  // six-bit values 0, 15 and 60, which are A, P and 8, plus one "=" as filler.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xFF", 2), "AP8="},
  };
  for (const auto& [data, encoded] : cases) EXPECT_EQ(Base64(data), encoded) << data;
}

TEST(MimeEncodeTest, Base64LinesAreSeventySixCharactersLong) {
  std::string data(200, '\xA7');
  std::string text = Base64Lines(data);
  auto lines = LinesOf(text);
  // 200 bytes make 67 groups of four characters, 268 in all: three lines of 76 and a last one of
  // 40, which the loop below leaves out.
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 76u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(test::FromBase64(text), data);
  EXPECT_EQ(Base64Lines(""), "");
}

TEST(MimeEncodeTest, QuotedPrintableEscapesWhatSevenBitsCannotCarry) {
  // A blank or tab is escaped just at the end of a line, where mail transport might strip it. CR
  // LF stays a real line break, and "=" is escaped because it starts an escape itself.
  const std::pair<std::string, std::string> cases[] = {
      {"plain text", "plain text"},
      {"caf\xE9 \x80uro", "caf=E9 =80uro"},
      {"a=b", "a=3Db"},
      {"blank at end \r\ntab at end\t", "blank at end=20\r\ntab at end=09"},
      {"inner\ttab", "inner\ttab"},
      {"nul\0here"s, "nul=00here"},
      {"\r\n\r\n", "\r\n\r\n"},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(QuotedPrintable(text), encoded) << text;
}

TEST(MimeEncodeTest, QuotedPrintableBreaksLongLinesSoftly) {
  // The third text puts an escape right at the limit: 74 letters plus "=E9" would be 77
  // characters, so the break has to come before the escape and not inside it.
  for (std::string text : {std::string(200, 'a'), std::string(150, '\xE9'), std::string(74, 'a') + "\xE9\xE9" + "b"}) {
    std::string encoded = QuotedPrintable(text + "\r\nnext");
    for (const std::string& line : LinesOf(encoded)) EXPECT_LE(line.size(), 76u) << line;
    EXPECT_EQ(test::FromQuotedPrintable(encoded), text + "\r\nnext");
  }
}

TEST(MimeEncodeTest, PlainHeaderTextIsFoldedAtBlanksAndUnfoldsUnchanged) {
  EXPECT_EQ(UnstructuredHeader("Subject", "Confirmation - Bid Received"), "Subject: Confirmation - Bid Received\r\n");
  EXPECT_EQ(UnstructuredHeader("Subject", ""), "Subject: \r\n");

  std::string value;
  // Every third word is followed by three blanks, so folding has to keep runs of blanks, as well
  // as the single one at the end of the value.
  for (int i = 0; i < 30; ++i) value += "word" + std::to_string(i) + (i % 3 ? " " : "   ");
  std::string header = UnstructuredHeader("Subject", value);
  auto lines = LinesOf(header);
  EXPECT_GT(lines.size(), 2u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 78u) << line;
  test::MailText parsed = test::ParseMail(header + "\r\n");
  EXPECT_EQ(parsed.Header("Subject"), value);
}

TEST(MimeEncodeTest, OtherHeaderTextBecomesEncodedWords) {
  // The second value is plain ASCII but must be encoded because of its "=?". The third is too long
  // for one encoded word, and its underscore needs escaping since "_" means a blank in this
  // encoding.
  const std::string cases[] = {
      "Soumission re\xE7ue \x96 merci",            // Windows-1252 bytes
      "looks =?like?= a word",                     // would be misread as one
      std::string(120, '\xE9') + " and_under?score",
  };
  for (const std::string& value : cases) {
    std::string header = UnstructuredHeader("Subject", value);
    for (const std::string& line : LinesOf(header)) {
      EXPECT_LE(line.size(), 76u) << line;
      for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
    }
    EXPECT_NE(header.find("=?windows-1252?Q?"), std::string::npos);
    EXPECT_EQ(test::DecodeHeaderWords(test::ParseMail(header + "\r\n").Header("Subject")), value);
  }
}

TEST(MimeEncodeTest, ParametersAreQuotedOrEncoded) {
  // Quotes and backslashes get a backslash inside the quoted form. Bytes beyond ASCII switch to
  // the starred form, which names the charset and writes a blank as %20, without quotes.
  const std::pair<std::string, std::string> cases[] = {
      {"Bid Report.txt", "filename=\"Bid Report.txt\""},
      {"say \"hi\"\\now", "filename=\"say \\\"hi\\\"\\\\now\""},
      {"r\xE9sum\xE9 1.txt", "filename*=windows-1252''r%E9sum%E9%201.txt"},
  };
  for (const auto& [value, parameter] : cases) EXPECT_EQ(Parameter("filename", value), parameter);
}

}  // namespace
}  // namespace corvanta::mime
