// The mouse dialog on the headless terminal.
#include "tv/mousedlg.h"

#include <gtest/gtest.h>

#include "platform/term/headless.h"
#include "tv/app.h"

namespace kade::tv {
namespace {

// Runs the mouse dialog from keys queued beforehand and checks the two static TProgram settings it
// edits. Esc must leave both as they were, and Enter must store both.
class App : public TApplication {
 public:
  explicit App(term::Terminal& t) : TApplication(t) { Init(); }
};

TEST(MouseDialog, SetsTheSwitchesOnlyOnOk) {
  term::HeadlessTerminal term;
  App app(term);
  TProgram::doubleDelayMs = 400;
  TProgram::mouseReverse = false;
  term.Then([&] { EXPECT_TRUE(term.Shows("Reverse mouse buttons")) << term.Text(); });
  term.Key(kbRight);  // the speed bar has the focus: one step slower
  term.Key(kbTab);
  term.Type(" ");
  term.Key(kbEsc);
  EXPECT_EQ(RunMouseDialog(23), cmCancel);
  EXPECT_EQ(TProgram::doubleDelayMs, 400);
  EXPECT_FALSE(TProgram::mouseReverse);

  // Two steps this time, which take the delay from 400 to 500.
  term.Key(kbRight);
  term.Key(kbRight);
  term.Key(kbTab);
  term.Type(" ");
  term.Key(kbEnter);
  EXPECT_EQ(RunMouseDialog(23), cmOK);
  EXPECT_EQ(TProgram::doubleDelayMs, 500);
  EXPECT_TRUE(TProgram::mouseReverse);
  // The settings are static and outlive the App, so they are put back for whatever runs next.
  TProgram::mouseReverse = false;
  TProgram::doubleDelayMs = 400;
}

}  // namespace
}  // namespace kade::tv
