#pragma once

namespace corvanta {

// Handles the window messages (events) waiting on the interface thread, as the cycle and the
// stages do between directory entries and table records, so the window stays usable.
void HandlePendingMessages();

}  // namespace corvanta
