// The program's dBase session and the index tags start-up makes sure of.
#include "rater/Rater.h"

namespace corvanta {

void TMainRateForm::OpenDbfSession() {}
void TMainRateForm::CloseDbfSession() {}
void TMainRateForm::EnsureIndexes() {}

}  // namespace corvanta
