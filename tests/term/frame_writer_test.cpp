#include "platform/term/frame_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kade::term {
namespace {

// The capabilities as xterm describes them, one with a padding mark.
FrameCapabilities Xterm() {
  FrameCapabilities c;
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.cuf = "\x1b[%p1%dC";
  c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.sgr0 = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.rev = "\x1b[7m";
  c.smul = "\x1b[4m";
  c.civis = "\x1b[?25l";
  c.cnorm = "\x1b[?12l\x1b[?25h";
  c.cvvis = "\x1b[?12;25h";
  c.clear = "\x1b[H\x1b[2J$<50>";
  return c;
}

// The same with the shorter moves and the erase xterm knows, and tmux's moves (no erase).
FrameCapabilities XtermWithMoves() {
  FrameCapabilities c = Xterm();
  c.cub = "\x1b[%p1%dD";
  c.cuf1 = "\x1b[C";
  c.cub1 = "\b";
  c.cud1 = "\n";
  c.cuu1 = "\x1b[A";
  c.hpa = "\x1b[%i%p1%dG";
  c.vpa = "\x1b[%i%p1%dd";
  c.cr = "\r";
  c.ech = "\x1b[%p1%dX";
  c.bce = true;
  return c;
}

CellStyle Colours(int fg, int bg) {
  CellStyle s;
  s.fg = fg;
  s.bg = bg;
  return s;
}

TEST(FrameWriterTest, SendsOnlyWhatChanges) {
  struct Case {
    const char* what;
    std::function<void(FrameWriter&)> frame;
    std::string bytes;
  };
  const Case cases[] = {
      {"a run of cells of one style: one place, one colour change",
       [](FrameWriter& w) {
         for (int x = 5; x < 8; ++x) {
           w.MoveTo(x, 2);
           w.SetStyle(Colours(0, 7));
           w.Put(std::string(1, char('a' + x - 5)));
         }
       },
       "\x1b[3;6H\x1b(B\x1b[m\x1b[30;47mabc"},
      {"only the colour that changes",
       [](FrameWriter& w) {
         w.SetStyle(Colours(0, 7));
         w.Put("a");
         w.SetStyle(Colours(1, 7));
         w.Put("b");
         w.SetStyle(Colours(1, 2));
         w.Put("c");
         w.SetStyle(Colours(9, 2));
         w.Put("d");
       },
       "\x1b(B\x1b[m\x1b[30;47ma\x1b[31mb\x1b[42mc\x1b[91md"},
      {"an attribute going off resets all and sets the colours again",
       [](FrameWriter& w) {
         CellStyle bold = Colours(1, 0);
         bold.attrs = CellStyle::kBold;
         w.SetStyle(bold);
         w.Put("a");
         w.SetStyle(Colours(1, 0));
         w.Put("b");
       },
       "\x1b(B\x1b[m\x1b[1m\x1b[31;40ma\x1b(B\x1b[m\x1b[31;40mb"},
      {"moves: forward on the row, another row, after the last column",
       [](FrameWriter& w) {
         w.MoveTo(0, 0);
         w.Put("a");
         w.MoveTo(1, 0);  // where it is: nothing
         w.MoveTo(10, 0);
         w.MoveTo(3, 1);
         w.MoveTo(79, 1);
         w.Put("z");
         w.MoveTo(0, 2);  // the terminal may be waiting to wrap
       },
       "\x1b[1;1Ha\x1b[9C\x1b[2;4H\x1b[76C"
       "z\x1b[3;1H"},
      {"the cursor's visibility when it changes; the padding left out",
       [](FrameWriter& w) {
         w.ShowCursor(0);
         w.ShowCursor(0);
         w.ShowCursor(1);
         w.ShowCursor(2);
         w.Clear();
         w.MoveTo(0, 0);
       },
       "\x1b[?25l\x1b[?12l\x1b[?25h\x1b[?12;25h\x1b[H\x1b[2J"},
  };
  for (const Case& c : cases) {
    FrameWriter w(Xterm());
    c.frame(w);
    EXPECT_EQ(w.Take(), c.bytes) << c.what;
    EXPECT_TRUE(w.Bytes().empty());
  }
  // Colour sequences of another form than ESC [ ... m go one after the other; 256 colours in
  // one sequence.
  FrameCapabilities other = Xterm();
  other.setab = "\x1b]4;%p1%dm";
  FrameWriter separate(other);
  separate.SetStyle(Colours(1, 2));
  EXPECT_EQ(separate.Take(), "\x1b(B\x1b[m\x1b[31m\x1b]4;2m");
  FrameWriter wide(Xterm());
  wide.SetStyle(Colours(200, 17));
  EXPECT_EQ(wide.Take(), "\x1b(B\x1b[m\x1b[38;5;200;48;5;17m");
}

TEST(FrameWriterTest, TakesTheShortestMove) {
  struct Case {
    int fromX, fromY, toX, toY;
    std::string bytes;
  };
  const Case cases[] = {
      {30, 2, 5, 3, "\n\x1b[6G"},      // the next row: a newline keeps no column for sure
      {30, 2, 0, 3, "\n\r"},           // the next row's first column
      {30, 3, 5, 2, "\x1b[3;6H"},      // a row up: as short as the full address
      {30, 3, 29, 3, "\b"},            // one left
      {30, 3, 31, 3, "\x1b[C"},        // one right
      {30, 3, 0, 3, "\r"},             // the first column of the row
      {30, 3, 2, 3, "\x1b[3G"},        // to the column
      {30, 3, 12, 3, "\x1b[18D"},      // left on the row
      {72, 23, 79, 0, "\x1b[1;80H"},   // to the row and on takes as many bytes
      {40, 3, 40, 20, "\x1b[21d"},     // the same column, another row
      {40, 3, 41, 20, "\x1b[21;42H"},  // elsewhere
  };
  for (const Case& c : cases) {
    FrameWriter w(XtermWithMoves());
    w.MoveTo(c.fromX, c.fromY);
    w.Take();
    w.MoveTo(c.toX, c.toY);
    EXPECT_EQ(w.Take(), c.bytes) << c.fromX << "," << c.fromY << " to " << c.toX << "," << c.toY;
  }
  // Where the place is not known, only the full address will do.
  FrameWriter w(XtermWithMoves());
  w.MoveTo(79, 0);
  w.Put("z");
  w.Take();
  w.MoveTo(0, 1);
  EXPECT_EQ(w.Take(), "\x1b[2;1H");
}

TEST(FrameWriterTest, ErasesBlanksOnlyWhereTheyLookTheSame) {
  CellStyle reverse = Colours(0, 7);
  reverse.attrs = CellStyle::kReverse;
  CellStyle bold = Colours(15, 1);
  bold.attrs = CellStyle::kBold;
  struct Case {
    const char* what;
    FrameCapabilities caps;
    CellStyle style;
    size_t cost;
  };
  FrameCapabilities noBce = XtermWithMoves();
  noBce.bce = false;
  const Case cases[] = {
      {"colours, background colour erase", XtermWithMoves(), Colours(0, 2), 4},
      {"bold does not show on a blank", XtermWithMoves(), bold, 4},
      {"reverse would show the other colour", XtermWithMoves(), reverse, 0},
      {"no background colour erase", noBce, Colours(0, 2), 0},
      {"no erase", Xterm(), Colours(0, 2), 0},
  };
  for (const Case& c : cases) {
    FrameWriter w(c.caps);
    w.MoveTo(3, 4);
    EXPECT_EQ(w.EraseCost(8), 0u) << c.what << ": no style in force yet";
    w.SetStyle(c.style);
    EXPECT_EQ(w.EraseCost(8), c.cost) << c.what;
    if (c.cost == 0) continue;
    w.Take();
    w.Erase(8);
    w.MoveTo(11, 4);  // the cursor stayed where the blanks begin
    EXPECT_EQ(w.Take(), "\x1b[8X\x1b[8C") << c.what;
  }
}

TEST(FrameWriterTest, ForgetSendsStyleAndPlaceAfresh) {
  FrameWriter w(Xterm());
  w.MoveTo(2, 3);
  w.SetStyle(Colours(0, 7));
  w.ShowCursor(0);
  w.Take();
  w.Forget(80);
  w.MoveTo(2, 3);
  w.SetStyle(Colours(0, 7));
  w.ShowCursor(0);
  EXPECT_EQ(w.Take(), "\x1b[4;3H\x1b(B\x1b[m\x1b[30;47m\x1b[?25l");
}

}  // namespace
}  // namespace kade::term
