// SIGTERM, SIGINT and SIGHUP reach the interface thread as one Qt signal.
#include <gtest/gtest.h>

#include <csignal>

#include "rater/SessionEnd.h"
#include "testsupport/QtApp.h"

using corvanta::TSessionEnd;
using corvanta::test::ProcessEventsFor;

// Raises real signals in the test process and checks that a live TSessionEnd answers each of the
// three with one EndRequested, emitted while events are processed and not inside the handler. Its
// destructor must also put the earlier SIGTERM handler back, or later code would run with a
// handler whose object is gone.
TEST(SessionEnd, EachSignalBecomesAnEndRequest) {
  corvanta::test::EnsureQtApp();
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    TSessionEnd end;
    int requests = 0;
    QObject::connect(&end, &TSessionEnd::EndRequested, [&] { ++requests; });
    ASSERT_EQ(std::raise(sig), 0);
    EXPECT_EQ(requests, 0) << "nothing happens inside the signal handler";
    // Waits about a second at most and stops at the first request.
    for (int i = 0; i < 100 && requests == 0; ++i) ProcessEventsFor(10);
    EXPECT_EQ(requests, 1) << sig;
  }
}

TEST(SessionEnd, ThePreviousHandlersComeBack) {
  corvanta::test::EnsureQtApp();
  struct sigaction before = {};
  sigaction(SIGTERM, nullptr, &before);
  {
    TSessionEnd end;
    struct sigaction during = {};
    sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  struct sigaction after = {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}
