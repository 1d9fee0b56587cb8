// The headless back end: the shown screen follows Present, only changed cells count, the
// clock moves with pauses only, and a script that runs out ends the wait.
#include "platform/term/headless.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"

namespace kade::term {
namespace {

TEST(HeadlessTerminal, ShowsWhatWasPresentedAndCountsChangedCells) {
  HeadlessTerminal t(80, 25);
  t.Start();
  screen::Screen().Clear();
  t.Present();
  EXPECT_EQ(t.lastCellsSent(), 80u * 25u - 0u) << "the first frame is the whole screen";
  screen::Screen().Put(3, 2, 0xC9, 0x1F);
  screen::Screen().Put(4, 2, 'A', 0x1F);
  EXPECT_EQ(t.Row(2).substr(0, 3), "   ") << "not shown before Present";
  t.Present();
  EXPECT_EQ(t.lastCellsSent(), 2u);
  EXPECT_EQ(t.Row(2).substr(0, 7), "   ╔A");
  t.Present();
  EXPECT_EQ(t.lastCellsSent(), 0u);
  t.Stop();
}

TEST(HeadlessTerminal, ScriptOrderPausesAndEnd) {
  HeadlessTerminal t;
  t.Start();
  int ran = 0;
  t.Key(kbF10);
  t.Pause(1500);
  t.Then([&] { ++ran; });
  t.Click(5, 6);
  std::vector<InputEvent> out;
  EXPECT_TRUE(t.Wait(1000, out));
  EXPECT_EQ(out.back().key.keyCode, kbF10);
  EXPECT_FALSE(t.Wait(1000, out)) << "a pause times out";
  EXPECT_EQ(t.NowMs(), 1001u);
  EXPECT_FALSE(t.Wait(1000, out)) << "the rest of the pause";
  EXPECT_TRUE(t.Wait(1000, out));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(out.back().mouse.action, MouseReport::kPress);
  EXPECT_TRUE(t.Wait(1000, out));
  EXPECT_EQ(out.back().mouse.action, MouseReport::kRelease);
  EXPECT_THROW(t.Wait(1000, out), ScriptEnded);
  EXPECT_EQ(t.LocalTime().tm_sec, 7 + 1) << "the fixed clock moved with the pause";
  t.Stop();
}

// The notice is cut to the terminal's width; keys and clicks on it are dropped, resizes
// are not.
// A job that polls for keys sees only input that comes next in the script: actions and
// pauses belong to the moments the program waits.
TEST(HeadlessTerminal, InputPendingOnlyWhenInputComesNext) {
  HeadlessTerminal t;
  t.Start();
  EXPECT_FALSE(t.InputPending()) << "empty script";
  t.Then([] {});
  t.Key(kbEsc);
  EXPECT_FALSE(t.InputPending()) << "an action first";
  std::vector<InputEvent> got;
  EXPECT_TRUE(t.Wait(0, got));
  ASSERT_EQ(got.size(), 1u);
  t.Pause(100);
  t.Key(kbEnter);
  EXPECT_FALSE(t.InputPending()) << "a pause first";
  EXPECT_FALSE(t.Wait(100, got));
  EXPECT_TRUE(t.InputPending());
  t.Stop();
}

TEST(HeadlessTerminal, BelowEightyByTwentyFourOnlyTheNotice) {
  struct Row {
    int width, height;
    std::string firstRow;
  };
  const Row rows[] = {
      {80, 23, "Please make the window at least 80 x 24 (now 80 x 23)"},
      {79, 24, "Please make the window at least 80 x 24 (now 79 x 24)"},
      {20, 5, "Please make the wind"},
  };
  for (const Row& r : rows) {
    HeadlessTerminal t(r.width, r.height);
    t.Start();
    screen::Screen().Clear(0x1F);
    t.Present();
    std::string expected = r.firstRow + std::string(static_cast<size_t>(r.width) - r.firstRow.size(), ' ');
    EXPECT_EQ(t.Row(0), expected) << r.width << " x " << r.height;
    EXPECT_EQ(t.Row(1), std::string(static_cast<size_t>(r.width), ' '));
    EXPECT_EQ(t.CellAt(0, 1).attr, 0x07) << "not the screen's colours";
    t.Key(kbF10);
    t.Click(1, 1);
    t.ResizeTo(80, 24);
    std::vector<InputEvent> out;
    for (int i = 0; i < 3; ++i) t.Wait(1000, out);
    EXPECT_TRUE(out.empty()) << "key and click dropped";
    t.Wait(1000, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], InputEvent::Resize(80, 24));
    t.Present();
    EXPECT_EQ(t.CellAt(0, 1).attr, 0x1F) << "the screen is back";
    t.Stop();
  }
}

}  // namespace
}  // namespace kade::term
