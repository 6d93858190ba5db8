// The hidden convert button: one bid exported on the operator's request.
#include <QLineEdit>

#include "rater/Cp1252.h"
#include "rater/Rater.h"

namespace corvanta {

void TMainRateForm::Button1Click() {
  const std::string bid = ToCp1252(ebxTestFile->text());
  if (bid.empty()) return;
  if (Dialog().Confirm(kApplicationTitle, "Convert Bid Files starting with \"" + bid + "\" to SQL?"))
    ConvertToSql(bid);
}

}  // namespace corvanta
