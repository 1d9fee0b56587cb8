// The log viewer window: one at a time, its place and size, empty lines, horizontal
// scrolling to the longest line, the wheel, control bytes, a missing file.
#include "manager/logviewer.h"

#include "manager/app_commands.h"
#include "tests/manager/frame_test_support.h"

namespace kade {
namespace {

using namespace kade::tv;
using test::FrameTest;

// Placement follows from the sizes: (80 - 72) / 2 = 4 and (23 - 15) / 2 = 4. The desktop starts at
// screen row 1, so the frame's top is on row 5 and the log's first line on row 6.
TEST_F(FrameTest, LogViewerOpensOnceCentredAndOpensAgainAfterClosing) {
  Command(cmViewLog);
  Command(cmViewLog);
  term.Then([&] {
    ASSERT_EQ(LogWindows().size(), 1u) << "a second command does nothing";
    TLogWindow* w = LogWindows()[0];
    EXPECT_EQ(w->size, (TPoint{72, 15}));
    EXPECT_EQ(w->origin, (TPoint{4, 4}));  // centred on the 80 x 23 desktop
    EXPECT_EQ(w->helpCtx, 4);
    EXPECT_EQ(w->title, TheConfig().logFile);
    EXPECT_TRUE(IsBusy(cmViewLog));
    EXPECT_NE(term.Row(6).find("first line"), std::string::npos) << term.Text();
    EXPECT_EQ(term.Row(7).find("line"), std::string::npos) << "the empty line stays empty";
    EXPECT_NE(term.Row(8).find("third line"), std::string::npos);
  });
  // Closing has to clear the busy flag; while it stays set, the command below would open nothing.
  term.Key(kbAltF3);
  term.Then([&] {
    EXPECT_TRUE(LogWindows().empty());
    EXPECT_FALSE(IsBusy(cmViewLog));
  });
  Command(cmViewLog);
  term.Then([&] { EXPECT_EQ(LogWindows().size(), 1u); });
  RunToQuit();
}

TEST_F(FrameTest, LogViewerScrollsSidewaysToTheLongestLineAndByTheWheel) {
  std::string log;
  for (int i = 1; i <= 40; ++i) log += "line " + std::to_string(i) + (i == 3 ? std::string(100, '=') + "END" : "") + "\r\n";
  log += "escape \x1B[2J and bell \x07 stay glyphs\r\n";
  test::WriteFile(dir.File("BBS.LOG"), log);
  Command(cmViewLog);
  term.Then([&] {
    TLogViewer* v = LogWindows()[0]->viewer;
    EXPECT_EQ(v->limit, (TPoint{109, 41}));
    EXPECT_EQ(v->hScrollBar->maxVal, 109 - 70);
  });
  term.Key(kbEnd);  // the horizontal bar: to the right end
  term.Then([&] {
    EXPECT_EQ(LogWindows()[0]->viewer->delta.x, 39);
    EXPECT_NE(term.Row(8).find("=END"), std::string::npos) << term.Text();
  });
  term.Key(kbHome);
  term.Mouse(term::MouseReport::kWheelDown, 30, 10);
  term.Mouse(term::MouseReport::kWheelDown, 30, 5);  // over the frame's title
  term.Then([&] {
    EXPECT_EQ(LogWindows()[0]->viewer->delta.y, 6);
    EXPECT_NE(term.Row(6).find("line 7"), std::string::npos) << term.Text();
  });
  // The bottom is reached when the last 13 lines fill the view: 41 - 13 = 28.
  term.Key(kbCtrlPgDn);
  term.Then([&] {
    EXPECT_EQ(LogWindows()[0]->viewer->delta.y, 41 - 13);
    EXPECT_NE(term.Text().find("escape \u2190[2J and bell \u2022 stay"), std::string::npos) << term.Text();
  });
  RunToQuit();
}

// The busy flag must not outlive a window that could not open its file, or the viewer would stay
// blocked for the rest of the run.
TEST_F(FrameTest, MissingLogFileShowsStringTwoAndOpensNothing) {
  TheConfig().logFile = dir.File("NOSUCH.LOG");
  Command(cmViewLog);
  term.Then([&] { EXPECT_TRUE(ShowsString(2)) << term.Text(); });
  term.Key(kbEnter);
  term.Then([&] {
    EXPECT_TRUE(LogWindows().empty());
    EXPECT_FALSE(IsBusy(cmViewLog)) << "the dropped window cleared the flag again";
  });
  RunToQuit();
}

}  // namespace
}  // namespace kade
