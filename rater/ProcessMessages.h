#pragma once

namespace corvanta {

// Handles the window messages (events) waiting on the interface thread, as the cycle, the
// stages and a running SQL statement do between their steps, so the window stays usable.
// The one place that calls Qt's processEvents.
void ProcessMessages();

}  // namespace corvanta
