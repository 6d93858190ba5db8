#pragma once

namespace corvanta::test {

// Makes the process's QApplication (offscreen in the tests) when there is none yet; it lives
// until the process ends.
void EnsureQtApp();

// Handles pending events for about ms milliseconds.
void ProcessEventsFor(int ms);

}  // namespace corvanta::test
