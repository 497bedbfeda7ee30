/*
 * Checks that FatalError passes its text to the sink and never returns. The first test uses a
 * FatalErrorTrap that turns the call into a thrown FatalErrorRaised. The death tests run in a
 * child process and expect exit code 0, whether a sink returns or no sink is set; with no sink,
 * the text must appear in the output.
 */
#include <gtest/gtest.h>

#include "tests/support/FatalErrorTrap.h"

TEST(FatalErrorTest, TheSinkGetsTheTextAndFatalErrorNeverReturns) {
  FatalErrorTrap trap;
  try {
    FatalError("Lock failed");
    FAIL() << "FatalError returned";
  } catch (const FatalErrorRaised& raised) {
    EXPECT_EQ(raised.text, "Lock failed");
  }
}

TEST(FatalErrorDeathTest, ASinkThatReturnsStillEndsTheProcessWithCodeZero) {
  EXPECT_EXIT(
      {
        SetFatalErrorSink([](const char*) {});
        FatalError("GetCaps failed");
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(FatalErrorDeathTest, WithoutASinkTheTextIsReportedAndTheExitCodeIsZero) {
  EXPECT_EXIT(FatalError("SetEntries failed"), ::testing::ExitedWithCode(0), "SetEntries failed");
}
