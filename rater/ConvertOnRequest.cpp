// The hidden convert button: one bid exported on the operator's request.
#include <QLineEdit>

#include "rater/Cp1252.h"
#include "rater/DisabledWhileRunning.h"
#include "rater/Rater.h"

namespace corvanta {

void TMainRateForm::Button1Click() {
  Guarded([this] {
    const std::string bid = ToCp1252(ebxTestFile->text());
    if (bid.empty()) return;
    // The question leaves the window usable: one at a time.
    TDisabledWhileRunning disabled(Button1);
    if (Dialog().Confirm(kApplicationTitle, "Convert Bid Files starting with \"" + bid + "\" to SQL?"))
      ConvertToSql(bid);
  });
}

}  // namespace corvanta
