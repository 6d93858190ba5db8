#include "rater/Rater.h"
#include "support/WholeNumber.h"

namespace corvanta {

std::int32_t TMainRateForm::StrToIntZero(const std::string& text) { return WholeNumberOr(text, 0); }

}  // namespace corvanta
