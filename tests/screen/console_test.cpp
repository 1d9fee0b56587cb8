/*
 * Drives the console's cursor, colours, control characters, wrapping, scrolling and clearing, then
 * reads the result back from the shared Screen. Console positions count from 1 while Screen().At
 * counts from 0, so a write at (10, 5) is checked at (9, 4). Cursor, colours and screen contents
 * outlast a test, so the fixture resets them before each one.
 */
#include "platform/screen/console.h"

#include <gtest/gtest.h>

#include "platform/screen/screen.h"
#include "platform/screen/speaker.h"

namespace kade::console {
namespace {

using screen::Cell;
using screen::Screen;

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen().Resize(80, 25);
    // Set before ClrScr, which fills the screen with the current colours and homes the cursor.
    TextAttr(0x07);
    ClrScr();
  }
  static std::string Row(int y1) { return Screen().RowText(y1 - 1); }
};

TEST_F(ConsoleTest, WritesAtTheOneBasedCursorInTheCurrentColours) {
  GotoXY(10, 5);
  TextColor(14);
  TextBackground(1);
  Write("Hi");
  EXPECT_EQ(Screen().At(9, 4), (Cell{'H', 0x1E}));
  EXPECT_EQ(Screen().At(10, 4), (Cell{'i', 0x1E}));
  EXPECT_EQ(WhereX(), 12);
  EXPECT_EQ(WhereY(), 5);
}

TEST_F(ConsoleTest, GotoOutsideTheScreenIsIgnored) {
  GotoXY(3, 4);
  // Each pair is one step past a single edge; the cursor must stay put, not be clamped.
  for (auto [x, y] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) GotoXY(x, y);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 4);
  GotoXY(80, 25);
  EXPECT_EQ(WhereX(), 80);
}

TEST_F(ConsoleTest, ColourBits) {
  struct Row {
    uint8_t start;
    int fg, bg;  // -1: not set
    uint8_t want;
  } rows[] = {
      {0x07, 15, 0, 0x0F}, {0x07, 4, 7, 0x74},  {0x1E, 0x8E, -1, 0x9E},
      {0x9E, 2, -1, 0x12}, {0x9E, -1, 9, 0x9E},  // background takes bits 0-2 only
  };
  for (const Row& r : rows) {
    TextAttr(r.start);
    if (r.fg >= 0) TextColor(static_cast<uint8_t>(r.fg));
    if (r.bg >= 0) TextBackground(static_cast<uint8_t>(r.bg));
    EXPECT_EQ(TextAttr(), r.want) << int(r.start) << " " << r.fg << " " << r.bg;
  }
}

TEST_F(ConsoleTest, ControlCharacters) {
  screen::RecordingSpeaker speaker;
  screen::SetSpeaker(&speaker);
  GotoXY(1, 1);
  // X replaces c, Y replaces a after the return, and the line feed leaves Z in column 2.
  Write("abc\bX\rY\nZ\a\a");
  // Detached before the checks, because the speaker is a local.
  screen::SetSpeaker(nullptr);
  EXPECT_EQ(Row(1).substr(0, 4), "YbX ");
  EXPECT_EQ(Row(2).substr(0, 3), " Z ");  // LF keeps the column
  EXPECT_EQ(speaker.events.size(), 2u);
  EXPECT_EQ(speaker.events[0].kind, screen::RecordingSpeaker::Event::kBell);
  GotoXY(1, 3);
  Write("\b");  // backspace stops at column 1
  EXPECT_EQ(WhereX(), 1);
  WriteLn("line");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 4);
  // The explicit length keeps the zero byte, where a plain literal would end.
  Write(std::string_view("\x01\xFE\0", 3));  // other bytes are glyphs
  EXPECT_EQ(Row(4).substr(0, 3), std::string("\x01\xFE\0", 3));
}

TEST_F(ConsoleTest, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  GotoXY(79, 1);
  Write("abc");
  EXPECT_EQ(Row(1).substr(78), "ab");
  EXPECT_EQ(Row(2).substr(0, 2), "c ");
  for (int y = 1; y <= 25; ++y) {
    GotoXY(1, y);
    // Letters A to Y mark the rows, so a scroll shows as a shifted letter.
    Write(std::string(1, static_cast<char>('A' + y - 1)));
  }
  TextAttr(0x1F);
  GotoXY(80, 25);
  Write("!");  // the last cell: the screen scrolls at once
  EXPECT_EQ(Row(1)[0], 'B');
  EXPECT_EQ(Row(24)[0], 'Y');
  EXPECT_EQ(Row(24)[79], '!');
  EXPECT_EQ(Screen().At(0, 24), (Cell{' ', 0x1F}));  // the new row in the current colours
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
  // The line end on the bottom row scrolls once more, lifting the '!' from row 24 to 23.
  WriteLn("x");
  EXPECT_EQ(Row(23)[79], '!');
}

TEST_F(ConsoleTest, ClearScreenAndEndOfLine) {
  Write("keep this");
  GotoXY(5, 1);
  TextAttr(0x4F);
  ClrEol();
  EXPECT_EQ(Row(1).substr(0, 6), "keep  ");
  // Clearing starts at the cursor's own column, so column 4 keeps its old colours.
  EXPECT_EQ(Screen().At(3, 0), (Cell{'p', 0x07}));
  EXPECT_EQ(Screen().At(79, 0), (Cell{' ', 0x4F}));
  EXPECT_EQ(WhereX(), 5);
  ClrScr();
  EXPECT_EQ(Screen().At(0, 0), (Cell{' ', 0x4F}));
  EXPECT_EQ(Screen().At(79, 24), (Cell{' ', 0x4F}));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(ConsoleTest, FollowsTheScreenSize) {
  Screen().Resize(100, 40);
  GotoXY(100, 40);
  EXPECT_EQ(WhereX(), 100);
  Screen().Resize(80, 25);
  EXPECT_EQ(WhereX(), 80);  // the cursor comes back onto the smaller screen
  EXPECT_EQ(WhereY(), 25);
}

}  // namespace
}  // namespace kade::console
