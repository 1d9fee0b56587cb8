/*
 * Exercises the run time's process-wide services: exit steps, I/O result codes, the top-level
 * error handler and deferred errors. Their state outlives a single test, so the checks also
 * confirm that it is used up: steps run once, a code is read once, a deferred error is raised
 * once.
 */
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

using namespace kade;

TEST(Runtime, ExitStepsRunNewestFirstOnceEvenWhenOneFails) {
  std::string order;
  AddExitStep("a", [&] { order += "a"; });
  // The throw must stay inside RunExitSteps, or "a", registered earlier and so run later, would be
  // missing from "da".
  AddExitStep("b", [&] { throw std::runtime_error("broken"); });
  int c = AddExitStep("c", [&] { order += "c"; });
  AddExitStep("d", [&] { order += "d"; });
  RemoveExitStep(c);
  EXPECT_TRUE(HasExitStep("a"));
  RunExitSteps();
  RunExitSteps();
  EXPECT_EQ(order, "da");
  EXPECT_FALSE(HasExitStep("a"));
}

TEST(Runtime, IoCheckingThrowsOrStoresTheCode) {
  EXPECT_EQ(CheckIo(0), 0);
  try {
    CheckIo(5, 1107);
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 5);
    EXPECT_EQ(e.offset(), 1107);
    EXPECT_FALSE(e.isHalt());
  }
  {
    IoCheckingOff off;
    EXPECT_EQ(CheckIo(2), 2);
  }
  EXPECT_TRUE(IoChecking());
  // Reading the stored code also resets it, so the second call gives 0.
  EXPECT_EQ(IoResult(), 2);
  EXPECT_EQ(IoResult(), 0);
}

TEST(Runtime, RunProgramHandsErrorsToTheHandlerAndRunsExitSteps) {
  bool stepRan = false;
  AddExitStep("x", [&] { stepRan = true; });
  SetErrorHandler([](const RunError& e) { return e.code() == 5 ? 0 : 9; });
  // The handler's return value becomes the exit code: 5 maps to 0, while another error would give
  // 9.
  EXPECT_EQ(RunProgram([]() -> int { RaiseRunError(5); }), 0);
  EXPECT_TRUE(stepRan);
  EXPECT_FALSE(ErrorHandlerInstalled());
  EXPECT_EQ(RunProgram([]() -> int { Halt(3); }), 3);
  EXPECT_EQ(RunProgram([] { return 7; }), 7);
}

TEST(Runtime, DeferredErrorIsRaisedOnceAtTheNextSafePoint) {
  EXPECT_NO_THROW(RaiseDeferredError());
  DeferError(std::make_exception_ptr(RunError(101, 0, 7)));
  DeferError(std::make_exception_ptr(RunError(5)));  // only the first is kept
  try {
    PollSignals();
    FAIL() << "the deferred error must be raised";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 101);
    EXPECT_EQ(e.offset(), 7);
  }
  EXPECT_NO_THROW(RaiseDeferredError());
  // The fourth argument marks a halt, which must keep that mark through the deferral.
  DeferError(std::make_exception_ptr(RunError(0, 0, 0, true)));
  try {
    RaiseDeferredError();
    FAIL();
  } catch (const RunError& e) {
    EXPECT_TRUE(e.isHalt());
  }
}
