#include "rater/ProcessMessages.h"

#include <QCoreApplication>

namespace corvanta {

void ProcessMessages() { QCoreApplication::processEvents(); }

}  // namespace corvanta
