/*
 * Builds the confirmation letter's body and prepares its recipient; the functions keep no state,
 * and completing an address does not check it, so the control character test is a separate call.
 */
#include "stages/ConfirmationLetter.h"

namespace corvanta {

std::vector<std::string> ConfirmationLetterLines(const TLetterFields* fields, const std::string& replyToText) {
  std::vector<std::string> lines;
  lines.push_back("This is an automated mailing. You will not receive a reply if you respond directly to this message");
  if (!replyToText.empty()) lines.push_back("Direct any questions or comments to:  " + replyToText);
  lines.push_back("");
  lines.push_back("");
  lines.push_back(fields ? fields->ssa_name + "," : "SSA Name,");
  lines.push_back("");
  lines.push_back("Bid files for: ");
  lines.push_back("   " + (fields ? fields->comp_name : std::string("Company Name")));
  lines.push_back("   ID# " + (fields ? fields->local_bid : std::string("BIDNumber")));
  lines.push_back("");
  lines.push_back("have been received");
  lines.push_back("and written to our Database...");
  lines.push_back("");
  lines.push_back("Thank you,");
  lines.push_back("Dorvel");
  return lines;
}

std::string CompleteRecipient(const std::string& recipient, const std::string& defaultDomain) {
  if (recipient.find('@') != std::string::npos) return recipient;
  // b and e close in on the text to keep. The casts stop bytes from 0x80 up, negative where char
  // is signed, from counting as blanks.
  std::size_t b = 0, e = recipient.size();
  while (b < e && static_cast<unsigned char>(recipient[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(recipient[e - 1]) <= ' ') --e;
  return recipient.substr(b, e - b) + "@" + defaultDomain;
}

bool HoldsControlCharacter(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace corvanta
