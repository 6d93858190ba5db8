// The slot of a Services or Tail row (market index, level, kind) and the split of a service
// name at its service word: the two questions the expansion asks of every row.
#include "rater/RaterCore.h"
#include "stages/BidTables.h"
#include "stages/ExpansionWalk.h"
#include "stages/FieldText.h"
#include "support/AsciiCase.h"
#include "support/Util.h"

namespace corvanta {

namespace {

// The service words in the order they decide: the first that occurs in the name wins.
constexpr const char* kServiceWords[] = {"letter", "pkg", "pak"};
constexpr std::size_t kMaxServiceWordPart = 255;
// The field read for the kind, spelled as the slot rule spells it; names match in any case.
constexpr const char* kLetterField = "Letter";

}  // namespace

int TRaterCore::GetServiceSlot(Data4 table, int& market, int& level) {
  using namespace bidtables;
  market = 0;
  level = 0;
  const std::string text = FieldText(table, tail::market);
  if (text.empty()) return kSlotNone;
  switch (text[0]) {
    case 'S': market = 1; break;
    case 'I': market = 2; break;
    default: market = 0; break;  // "D", and any other letter counts as domestic
  }
  level = ifetch(table, tail::svc_level);
  if (level < 0 || level >= kSlotLevels) return kSlotNone;
  return tfetch(table, kLetterField) ? kSlotLetter : kSlotPackage;
}

std::string TRaterCore::SplitServiceName(const std::string& name, bool before) {
  const std::string lower = AsciiLower(name);
  std::size_t at = std::string::npos;
  for (const char* word : kServiceWords) {
    at = lower.find(word);
    if (at != std::string::npos) break;
  }
  if (before) return at == std::string::npos ? name : name.substr(0, at);
  if (at == std::string::npos) return {};
  return name.substr(at, kMaxServiceWordPart);
}

}  // namespace corvanta
