// The status writer: one line to the status memo and the day log at the same moment.
#include "rater/RaterCore.h"

namespace corvanta {

void TRaterCore::WriteStatus(const std::string& bid, const std::string& text, bool append) {
  std::string line = text;
  if (!bid.empty()) line = text.empty() ? bid : text + " - " + bid;
  TMemo& memo = Memo();
  const bool afterReport = memo.Count() > 0 && memo.Last().starts_with(kDbfReport);
  if (append && memo.Count() > 0 && !afterReport) memo.ReplaceLast(memo.Last() + "  " + line);
  else memo.Add(line);
  // The composed text alone goes to the log; an empty one writes only what is pending.
  if (Log) Log->Flush(line);
}

}  // namespace corvanta
