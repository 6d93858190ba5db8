// The confirmation letter's lines and the completion of its recipient address.
#include "stages/ConfirmationLetter.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Lines = std::vector<std::string>;

TEST(ConfirmationLetter, LinesFromTheHeaderRow) {
  // The values go in by position: contact, company, bid number. A reordering of the struct's
  // fields would swap lines of the letter.
  TLetterFields fields{"Ann Smith", "Northwind Freight", "B-2012-0042"};
  EXPECT_EQ(ConfirmationLetterLines(&fields, "rates@dorvel.test"),
            (Lines{"This is an automated mailing. You will not receive a reply if you respond directly to this message",
                   "Direct any questions or comments to:  rates@dorvel.test",
                   "",
                   "",
                   "Ann Smith,",
                   "",
                   "Bid files for: ",
                   "   Northwind Freight",
                   "   ID# B-2012-0042",
                   "",
                   "have been received",
                   "and written to our Database...",
                   "",
                   "Thank you,",
                   "Dorvel"}));
}

// A null row gives placeholder texts. With the reply-to line gone, the letter has 14 lines and
// each later line moves up by one: the name is at index 3 here and at 4 below.
TEST(ConfirmationLetter, PlaceholdersAndNoReplyToLine) {
  Lines lines = ConfirmationLetterLines(nullptr, "");
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[1], "") << "without a reply-to text the second line is the first empty one";
  EXPECT_EQ(lines[3], "SSA Name,");
  EXPECT_EQ(lines[6], "   Company Name");
  EXPECT_EQ(lines[7], "   ID# BIDNumber");
  EXPECT_EQ(lines.back(), "Dorvel");

  // Empty header values still give their line's fixed part.
  TLetterFields empty;
  // An empty row is not the same as a null one: no placeholders appear, and no line is dropped, so
  // the count is the full 15.
  Lines fromEmpty = ConfirmationLetterLines(&empty, "x");
  ASSERT_EQ(fromEmpty.size(), 15u);
  EXPECT_EQ(fromEmpty[4], ",");
  EXPECT_EQ(fromEmpty[7], "   ");
  EXPECT_EQ(fromEmpty[8], "   ID# ");
}

// An "@" anywhere leaves the text untouched, outer blanks included. Without one, blanks and
// control characters are cut from both ends, inner blanks stay, and "@" plus the domain is added.
TEST(ConfirmationLetter, RecipientCompletion) {
  struct Case {
    std::string typed, sent;
  };
  for (const Case& c : {Case{"ann", "ann@example.com"},
                        Case{"  ann \t", "ann@example.com"},
                        Case{"\r\nann\x01", "ann@example.com"},
                        Case{" first last ", "first last@example.com"},
                        Case{"ann@a.test", "ann@a.test"},
                        Case{"  ann@a.test ", "  ann@a.test "},
                        Case{"@", "@"}}) {
    SCOPED_TRACE("'" + c.typed + "'");
    EXPECT_EQ(CompleteRecipient(c.typed, "example.com"), c.sent);
  }
}

}  // namespace
}  // namespace corvanta
