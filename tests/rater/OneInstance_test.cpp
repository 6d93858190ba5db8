// The single-instance guard: a second start reaches the first and ends.
#include <QDir>
#include <QUuid>
#include <gtest/gtest.h>

#include "rater/OneInstance.h"
#include "testsupport/QtApp.h"
#include "testsupport/TestWindow.h"

using corvanta::TOneInstance;
using corvanta::test::EnsureQtApp;
using corvanta::test::ProcessEventsFor;

namespace {

// A new name for each call keeps a test's lock apart from those of other tests, of parallel runs
// and of a running program.
QString UniqueName() { return "CORVANTA-TEST-" + QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

}  // namespace

TEST(OneInstance, ASecondStartAsksTheFirstToShowAndEnds) {
  EnsureQtApp();
  const QString name = UniqueName();
  TOneInstance first(name);
  ASSERT_TRUE(first.Acquire());
  int asked = 0;
  QObject::connect(&first, &TOneInstance::ActivateRequested, [&] { ++asked; });
  {
    // The second instance is destroyed before the first handles any events, so its request has to
    // outlive it.
    TOneInstance second(name);
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.Held());
  }
  // The request arrives through the event loop: up to 100 rounds of 10 ms, left as soon as it is
  // seen.
  for (int i = 0; i < 100 && asked == 0; ++i) ProcessEventsFor(10);
  EXPECT_EQ(asked, 1);
}

TEST(OneInstance, TheLockGoesWithTheFirstInstance) {
  EnsureQtApp();
  const QString name = UniqueName();
  {
    // The end of this block destroys the holder; nothing else releases the lock.
    TOneInstance first(name);
    ASSERT_TRUE(first.Acquire());
  }
  TOneInstance next(name);
  EXPECT_TRUE(next.Acquire());
  EXPECT_TRUE(next.Held());
}

TEST(OneInstance, TheWindowComesForwardWhenASecondStartAsks) {
  corvanta::test::TestWindow t;
  const QString name = UniqueName();
  auto guard = std::make_unique<TOneInstance>(name);
  ASSERT_TRUE(guard->Acquire());
  // The form is built by hand, with the folder, dialogs and clock of t, because the guard has to
  // be handed in through the seams.
  corvanta::TFormSeams seams;
  seams.ProgramFolder = t.folder.path();
  seams.Dialogs = t.dialogs;
  seams.Clock = t.clock;
  // The form owns the guard from here on and the local pointer is empty, so the checks below go
  // through form.OneInstance.
  seams.OneInstance = std::move(guard);
  corvanta::TMainRateForm form(std::move(seams));
  EXPECT_EQ(form.OneInstance->Name(), name);
  EXPECT_EQ(form.findChild<TOneInstance*>("OneInstance"), form.OneInstance);
  ASSERT_FALSE(form.isVisible());
  TOneInstance second(name);
  EXPECT_FALSE(second.Acquire());
  for (int i = 0; i < 100 && !form.isVisible(); ++i) ProcessEventsFor(10);
  EXPECT_TRUE(form.isVisible());
}
