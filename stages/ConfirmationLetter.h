#pragma once
#include <string>
#include <vector>

namespace corvanta {

// The texts of the confirmation letter and of the status lines around its sending.
inline constexpr const char* kConfirmationSubject = "Confirmation - Bid Received";
inline constexpr const char* kMailMissingInput = "NOT sent - missing input...";
inline constexpr const char* kMailControlInAddress = "NOT sent - control character in the address";
inline constexpr const char* kSendingConfirmation = "Sending confirmation EMail...";
inline constexpr const char* kConfirmationSent = "EMail sent...";
inline constexpr const char* kConfirmationNotSent = "EMail NOT sent: ";

// The bid header's values that the letter names, each without trailing blanks.
struct TLetterFields {
  std::string ssa_name;
  std::string comp_name;
  std::string local_bid;
};

// The letter's body lines: 15, or 14 when replyToText is empty (its line is left out).
// Without fields (null) lines 5, 8 and 9 carry the mail test's placeholders.
std::vector<std::string> ConfirmationLetterLines(const TLetterFields* fields, const std::string& replyToText);

// The recipient as the letter goes to it: an address with an at sign as given; one without
// is stripped of blanks and control characters at both ends and gets "@" + defaultDomain.
std::string CompleteRecipient(const std::string& recipient, const std::string& defaultDomain);

// True when the text holds a control character (below 0x20, or 0x7F): such an address is
// not sent, since the envelope and the To header could not name the same recipient.
bool HoldsControlCharacter(const std::string& text);

}  // namespace corvanta
