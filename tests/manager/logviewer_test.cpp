// The log viewer window: one at a time, its place and size, empty lines, horizontal
// scrolling to the longest line, the wheel, control bytes, a missing file; the first and
// the last screen of a log the count has not gone through yet, new lines as the BBS
// writes them, a rotated or unreadable log, and finding text.
#include "manager/logviewer.h"

#include <cstdio>
#include <filesystem>

#include "manager/app_commands.h"
#include "tests/manager/frame_test_support.h"

namespace kade {
namespace {

using namespace kade::tv;
using test::FrameTest;

// Log lines of 30 bytes: "> NODE n entry 000042" and its CR LF.
std::string EntryLines(int from, int to) {
  // The range is half open, so EntryLines(0, 30) and EntryLines(30, 32) join without a gap or a
  // repeat.
  std::string out;
  char line[40];
  for (int i = from; i < to; ++i) {
    // The node number runs from 1 to 8 (entry 42 gives 42 % 8 + 1 = 3). The padded six digits keep
    // the lines equally long and let a search for "entry 000031" match one line only.
    std::snprintf(line, sizeof line, "> NODE %d entry %06d    \r\n", i % 8 + 1, i);
    out += line;
  }
  return out;
}

// The viewer's rows on the screen: the window is centred on the desktop, its interior from row 6.
constexpr int kFirstRow = 6, kLastRow = 18;

// A count of 64 KiB an idle turn, so a log of a few megabytes takes many turns.
class SlowCountTest : public FrameTest {
 protected:
  // countPerTurn is static and shared by all viewers, so the old value is kept for TearDown. Left
  // at 65536, it would slow the count in tests that run later in the same process.
  void SetUp() override {
    FrameTest::SetUp();
    saved_ = TLogViewer::countPerTurn;
    TLogViewer::countPerTurn = 1u << 16;
  }
  void TearDown() override {
    TLogViewer::countPerTurn = saved_;
    FrameTest::TearDown();
  }
  // Needs an open log window, so call it from a queued step after cmViewLog has run, not while the
  // test is still queueing its steps.
  TLogViewer* Viewer() { return LogWindows()[0]->viewer; }
  // Writes the old bytes back with the new ones behind them, so what the viewer has already read
  // stays as it was and the log just gets longer.
  void Append(const std::string& more) {
    test::WriteFile(dir.File("BBS.LOG"), test::ReadFile(dir.File("BBS.LOG")) + more);
  }
  uint32_t saved_ = 0;
};

// The steps are queued here and run in order by RunToQuit. What a Then lambda captures by
// reference must therefore live until that call returns.
TEST_F(FrameTest, LogViewerOpensOnceCentredAndOpensAgainAfterClosing) {
  Command(cmViewLog);
  Command(cmViewLog);
  term.Then([&] {
    ASSERT_EQ(LogWindows().size(), 1u) << "a second command does nothing";
    TLogWindow* w = LogWindows()[0];
    EXPECT_EQ(w->size, (TPoint{72, 15}));
    // (80 - 72) / 2 = 4 and (23 - 15) / 2 = 4.
    EXPECT_EQ(w->origin, (TPoint{4, 4}));  // centred on the 80 x 23 desktop
    EXPECT_EQ(w->helpCtx, 4);
    EXPECT_EQ(w->title, TheConfig().logFile);
    EXPECT_TRUE(IsBusy(cmViewLog));
    EXPECT_NE(term.Row(6).find("first line"), std::string::npos) << term.Text();
    EXPECT_EQ(term.Row(7).find("line"), std::string::npos) << "the empty line stays empty";
    EXPECT_NE(term.Row(8).find("third line"), std::string::npos);
  });
  // Closing must also free the command, otherwise the next cmViewLog would open nothing.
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
  for (int i = 1; i <= 40; ++i)
    log += "line " + std::to_string(i) + (i == 3 ? std::string(100, '=') + "END" : "") + "\r\n";
  log += "escape \x1B[2J and bell \x07 stay glyphs\r\n";
  test::WriteFile(dir.File("BBS.LOG"), log);
  Command(cmViewLog);
  term.Then([&] {
    TLogViewer* v = LogWindows()[0]->viewer;
    EXPECT_EQ(v->limit, (TPoint{109, 41}));
    // The 72 columns of the window less two for the frame leave 70 for text, so the view can move
    // 39 columns to the right.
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
  term.Key(kbCtrlPgDn);
  term.Then([&] {
    EXPECT_EQ(LogWindows()[0]->viewer->delta.y, 41 - 13);
    // Bytes 1B and 07 appear as their code page 437 glyphs, an arrow and a bullet. Sent on as
    // control bytes they would act on the terminal.
    EXPECT_NE(term.Text().find("escape \u2190[2J and bell \u2022 stay"), std::string::npos) << term.Text();
  });
  RunToQuit();
}

TEST_F(FrameTest, MissingLogFileShowsStringTwoAndOpensNothing) {
  // Must be set before the command runs, as the window opens the file named in the configuration.
  TheConfig().logFile = dir.File("NOSUCH.LOG");
  Command(cmViewLog);
  term.Then([&] { EXPECT_TRUE(ShowsString(2)) << term.Text(); });
  term.Key(kbEnter);
  term.Then([&] {
    // The message comes in place of the window, so after Enter there is neither a window nor a
    // busy flag, and the command can be given again.
    EXPECT_TRUE(LogWindows().empty());
    EXPECT_FALSE(IsBusy(cmViewLog)) << "the dropped window cleared the flag again";
  });
  RunToQuit();
}

TEST_F(SlowCountTest, FirstAndLastScreenComeBeforeTheCountAndGetTheirNumbersLater) {
  constexpr int n = 70000;  // 2.1 MB
  test::WriteFile(dir.File("BBS.LOG"), EntryLines(0, n));
  int firstLimit = 0;
  Command(cmViewLog);
  term.Then([&] {
    // The first screen is up while most of the log is still uncounted, so limit.y is a provisional
    // number below n.
    EXPECT_FALSE(Viewer()->log().Counted());
    firstLimit = Viewer()->limit.y;
    EXPECT_LT(firstLimit, n);
    EXPECT_NE(term.Row(kFirstRow).find("entry 000000"), std::string::npos) << term.Text();
  });
  term.Pause(1);
  term.Then([&] { EXPECT_GT(Viewer()->limit.y, firstLimit) << "the scroll bar grows with the count"; });
  term.Key(kbCtrlPgDn);
  term.Then([&] {
    // Without a full count the number of the last line is unknown. The view is placed by file
    // position and shows the last 13 lines, 69987 to 69999.
    EXPECT_TRUE(Viewer()->placedByPosition());
    EXPECT_NE(term.Row(kFirstRow).find("entry 069987"), std::string::npos) << term.Text();
    EXPECT_NE(term.Row(kLastRow).find("entry 069999"), std::string::npos) << term.Text();
  });
  // Zoomed to the 23 rows of the desktop the interior has 21 rows, enough to reach back to entry
  // 69979.
  term.Key(kbF5);  // zoomed, still by position: the larger window shows more of the end
  term.Then([&] {
    EXPECT_TRUE(Viewer()->placedByPosition());
    EXPECT_NE(term.Text().find("entry 069999"), std::string::npos) << term.Text();
    EXPECT_NE(term.Text().find("entry 069980"), std::string::npos) << term.Text();
  });
  // Going to the end again puts 69987 on top. Up makes it 69986, and PgUp moves 12 lines, one less
  // than the 13 rows, to 69974.
  term.Key(kbF5);  // back: its top line stays; the end again
  term.Key(kbCtrlPgDn);
  term.Key(kbUp);
  term.Key(kbPgUp);
  term.Then([&] { EXPECT_NE(term.Row(kFirstRow).find("entry 069974"), std::string::npos) << term.Text(); });
  // At 64 KiB a turn the file takes about 30 turns, so 60 pauses leave room for the count to
  // finish.
  for (int i = 0; i < 60; ++i) term.Pause(1);
  term.Then([&] {
    EXPECT_TRUE(Viewer()->log().Counted());
    EXPECT_FALSE(Viewer()->placedByPosition());
    EXPECT_EQ(Viewer()->limit.y, n);
    // The count now gives the top line its number. It has to be the number of the line already on
    // the screen, so the text must not jump when the view changes from position to number.
    EXPECT_EQ(Viewer()->delta.y, 69974);
    EXPECT_NE(term.Row(kFirstRow).find("entry 069974"), std::string::npos) << term.Text();
  });
  term.Key(kbCtrlPgUp);
  term.Then([&] { EXPECT_NE(term.Row(kFirstRow).find("entry 000000"), std::string::npos) << term.Text(); });
  RunToQuit();
}

TEST_F(SlowCountTest, NewLinesShowAtTheEndOnlyAndARotatedLogIsReadAgain) {
  test::WriteFile(dir.File("BBS.LOG"), EntryLines(0, 30));
  Command(cmViewLog);
  term.Key(kbCtrlPgDn);
  term.Then([&] { Append(EntryLines(30, 32)); });
  term.Pause(1000);
  term.Then([&] {
    EXPECT_EQ(Viewer()->delta.y, 32 - 13);
    EXPECT_NE(term.Row(kLastRow).find("entry 000031"), std::string::npos) << term.Text();
  });
  term.Key(kbPgUp);
  term.Then([&] { Append(EntryLines(32, 40)); });
  term.Pause(1000);
  term.Then([&] {
    // PgUp went from 19 to 7. The eight new lines change limit.y but not what is being read.
    EXPECT_EQ(Viewer()->delta.y, 32 - 13 - 12) << "scrolled up, the view stays";
    EXPECT_EQ(Viewer()->limit.y, 40) << "and only the limits grow";
  });
  term.Key(kbCtrlPgDn);
  // Rotation: the log is cut and the BBS writes on from its start.
  term.Then([&] { test::WriteFile(dir.File("BBS.LOG"), "rotated first\r\nrotated second\r\n"); });
  term.Pause(1000);
  term.Then([&] {
    // The log is now shorter than what was read before, so the old line count is dropped and the
    // two new lines are counted from the start.
    EXPECT_EQ(Viewer()->limit.y, 2);
    EXPECT_NE(term.Row(kFirstRow).find("rotated first"), std::string::npos) << term.Text();
  });
  term.Key(kbCtrlPgUp);
  term.Then([&] { EXPECT_NE(term.Row(kFirstRow + 1).find("rotated second"), std::string::npos) << term.Text(); });
  RunToQuit();
}

TEST_F(SlowCountTest, ALogThatCanNoLongerBeReadGetsOneMessageAndKeepsItsLines) {
  test::WriteFile(dir.File("BBS.LOG"), EntryLines(0, 5));
  Command(cmViewLog);
  term.Then([&] {
    // A directory under the log's name still exists but cannot be read as a file. The file has to
    // go first, since create_directory does not replace it.
    std::filesystem::remove(dir.File("BBS.LOG"));
    std::filesystem::create_directory(dir.File("BBS.LOG"));
  });
  term.Pause(1000);
  term.Then([&] { EXPECT_TRUE(ShowsString(res::LogUnreadableText)) << term.Text(); });
  term.Key(kbEnter);
  // Two more waits give the viewer the chance to fail again. The message must not come back, and
  // the lines read earlier must stay on the screen.
  term.Pause(1000);
  term.Pause(1000);
  term.Then([&] {
    EXPECT_FALSE(ShowsString(res::LogUnreadableText)) << "said once\n" << term.Text();
    ASSERT_EQ(LogWindows().size(), 1u);
    EXPECT_NE(term.Row(kFirstRow).find("entry 000000"), std::string::npos) << term.Text();
  });
  RunToQuit();
}

TEST_F(FrameTest, LogViewerShowsNulBytesGraphicsAndAHugeLine) {
  test::WriteFile(dir.File("BBS.LOG"),
                  std::string("nul\0byte\r\n\xB0\xB1\xB2\xDB\r\n", 15) + std::string(10u << 20, 'L') + "\r\nlast\r\n");
  Command(cmViewLog);
  term.Then([&] {
    EXPECT_NE(term.Row(kFirstRow).find("byte"), std::string::npos) << term.Text();
    // Bytes B0, B1, B2 and DB are the shades and the full block of code page 437.
    EXPECT_NE(term.Row(kFirstRow + 1).find("\u2591\u2592\u2593\u2588"), std::string::npos) << term.Text();
    // 70 is the width of the interior, so a line of 10 MiB fills its row and no more of it is
    // drawn.
    EXPECT_NE(term.Row(kFirstRow + 2).find(std::string(70, 'L')), std::string::npos) << term.Text();
  });
  term.Key(kbCtrlPgDn);
  term.Then([&] { EXPECT_NE(term.Row(kFirstRow + 3).find("last"), std::string::npos) << term.Text(); });
  RunToQuit();
}

TEST_F(FrameTest, LogFindDialogFirstScreenMatchesTheGoldenFile) {
  TheConfig().logFile = "BBS.LOG";  // the window's title: the same name on every run
  // findText is static and outlives windows and tests. A text left by an earlier search would be
  // offered in the dialog and change the golden screen.
  TLogViewer::findText.clear();
  Command(cmViewLog);
  term.Key(CtrlCode('F'));
  term.Then([&] { test::ExpectGoldenScreen(term.Text(), "manager/log_find_first_screen.txt"); });
  term.Key(kbEsc);
  RunToQuit();
}

TEST_F(FrameTest, LogViewerFindsTextDownFromTheTopLineAndOnWithF3AndShiftF3) {
  std::string log;
  for (int i = 0; i < 100; ++i)
    log += "line " + std::to_string(i) +
           (i == 20   ? " caller Jan Peters"
            : i == 50 ? " CALLER JAN PETERS"
            : i == 70 ? " caller jan peters"
                      : "") +
           "\r\n";
  test::WriteFile(dir.File("BBS.LOG"), log);
  TLogViewer::findText.clear();
  Command(cmViewLog);
  // Reads the top line when it is called, so it belongs inside the queued steps.
  auto top = [&] { return LogWindows()[0]->viewer->delta.y; };
  term.Key(CtrlCode('F'));
  term.Type("jan peters");
  term.Key(kbEnter);
  term.Then([&] {
    EXPECT_EQ(top(), 20);
    // The text found is marked: the selected colour of the viewer, from column 15 on.
    const uint8_t normal = term.CellAt(5, kFirstRow).attr, marked = term.CellAt(5 + 15, kFirstRow).attr;
    EXPECT_NE(marked, normal);
    EXPECT_EQ(term.CellAt(5 + 24, kFirstRow).attr, marked);
    EXPECT_EQ(term.CellAt(5 + 25, kFirstRow).attr, normal);
  });
  term.Key(kbF3);
  term.Then([&] { EXPECT_EQ(top(), 50); });
  term.Key(kbF3);
  term.Then([&] { EXPECT_EQ(top(), 70); });
  term.Key(kbF3);
  term.Then([&] { EXPECT_TRUE(ShowsString(res::LogTextNotFoundText)) << term.Text(); });
  term.Key(kbEnter);
  term.Then([&] { EXPECT_EQ(top(), 70) << "not found: the view stays"; });
  term.Key(kbShiftF3);
  term.Then([&] { EXPECT_EQ(top(), 50); });
  // The dialog offers the last text; a new one replaces it.
  term.Key(CtrlCode('F'));
  term.Then([&] { EXPECT_TRUE(term.Shows("jan peters")) << term.Text(); });
  // The offered text is replaced by the first key typed, so the search is for "nowhere" and not
  // for both texts joined.
  term.Type("nowhere");
  term.Key(kbEnter);
  term.Then([&] { EXPECT_TRUE(ShowsString(res::LogTextNotFoundText)) << term.Text(); });
  term.Key(kbEnter);
  term.Then([&] { EXPECT_EQ(top(), 50); });
  RunToQuit();
}

TEST_F(FrameTest, EscStopsASearchThroughALargeLog) {
  test::WriteFile(dir.File("BBS.LOG"), EntryLines(0, 200000));  // 6 MB without the text
  TLogViewer::findText.clear();
  Command(cmViewLog);
  term.Key(CtrlCode('F'));
  term.Type("absent");
  term.Key(kbEnter);
  // Queued right behind Enter, so it arrives while the search is still going through the log. A
  // stopped search gives no message and leaves the view at the top.
  term.Key(kbEsc);
  term.Then([&] {
    EXPECT_FALSE(ShowsString(res::LogTextNotFoundText)) << "stopped, not \"not found\"\n" << term.Text();
    EXPECT_EQ(LogWindows()[0]->viewer->delta.y, 0);
  });
  RunToQuit();
}

}  // namespace
}  // namespace kade
