#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace corvanta {

// How long a stopped child gets to end on SIGTERM before SIGKILL ends it.
inline constexpr std::chrono::milliseconds kChildStopGrace{3000};

// How a run ended: never started, ended by itself, or ended because the wait was stopped.
enum class ChildRun { NotStarted, Ended, Stopped };

// Starts the program file (a path, not looked up on PATH) with the arguments as its
// argument vector (no shell, so blanks and quotes in them are plain characters), in
// `folder` as its current folder, in a process group of its own, with standard input,
// output and error on /dev/null, no other open file of this process, and default signal
// handling; then waits for it without a time limit. True when it was started, and it has
// then ended; its exit status is not examined. False when it could not be started (no such
// file, not executable, no folder).
bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder);

// RunAndWait whose wait also watches stopFd (-1: none; it is polled, never read): once it is
// readable, the child's process group gets SIGTERM, then SIGKILL when the child has not ended
// within `grace`, and the run is Stopped once the child is gone. The wait sleeps; it spins not.
ChildRun RunAndWaitUnlessStopped(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& folder, int stopFd,
                                 std::chrono::milliseconds grace = kChildStopGrace);

}  // namespace corvanta
