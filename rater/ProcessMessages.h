#pragma once
#include "odbc/PlatformHooks.h"

namespace corvanta {

// Handles the window messages (events) waiting on the interface thread, as the cycle, the
// stages and a running SQL statement do between their steps, so the window stays usable.
// With WindowMessageWait, the one place that calls Qt's processEvents.
void ProcessMessages();

// The interface thread's sleep in Qt's event loop: Wait handles messages as they arrive and
// sleeps meanwhile; Wake (thread-safe) ends it. Made on the interface thread, once the
// application object exists.
TMessageWait WindowMessageWait();

}  // namespace corvanta
