/*
 * Reads text as a whole number, with 0 as the fallback.
 */
#include "rater/RaterCore.h"
#include "support/WholeNumber.h"

namespace corvanta {

std::int32_t TRaterCore::StrToIntZero(const std::string& text) { return WholeNumberOr(text, 0); }

}  // namespace corvanta
