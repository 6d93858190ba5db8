/*
 * Handles the Qt events already waiting, without sleeping for more.
 */
#include "rater/PendingMessages.h"

#include <QCoreApplication>

namespace corvanta {

void HandlePendingMessages() { QCoreApplication::processEvents(); }

}  // namespace corvanta
