#include "platform/screen/screen.h"

#include <gtest/gtest.h>

namespace kade::screen {
namespace {

// The smallest screen is 80 x 24, the default of most terminals and SSH sessions.
TEST(ScreenBuffer, NeverSmallerThanEightyByTwentyFour) {
  ScreenBuffer small(40, 10);
  EXPECT_EQ(small.width(), 80);
  EXPECT_EQ(small.height(), 24);
  small.Resize(132, 50);
  EXPECT_EQ(small.width(), 132);
  EXPECT_EQ(small.height(), 50);
  small.Resize(20, 20);
  EXPECT_EQ(small.width(), 80);
  EXPECT_EQ(small.height(), 24);
  small.Resize(80, 24);
  EXPECT_EQ(small.height(), 24);
}

TEST(ScreenBuffer, ResizeKeepsWhatFits) {
  ScreenBuffer s(100, 30);
  s.Put(5, 5, 'A', 0x1E);
  s.Put(99, 29, 'Z', 0x07);
  s.Resize(80, 25);
  EXPECT_EQ(s.At(5, 5), (Cell{'A', 0x1E}));
  s.Resize(100, 30);
  EXPECT_EQ(s.At(99, 29), Cell{});  // cut off by the smaller size
}

TEST(ScreenBuffer, OutsideReadsBlankAndWritesAreDropped) {
  ScreenBuffer s;
  s.ClearDirty();
  for (auto [x, y] : {std::pair{-1, 0}, {80, 0}, {0, -1}, {0, 25}}) {
    s.Put(x, y, 'X', 0x4F);
    EXPECT_EQ(s.At(x, y), Cell{});
  }
  for (int y = 0; y < s.height(); ++y) EXPECT_FALSE(s.RowDirty(y));
  s.Fill(75, 3, 20, Cell{'-', 0x07});  // clipped at the right edge
  EXPECT_EQ(s.RowText(3).substr(74), " -----");
}

TEST(ScreenBuffer, DirtyRowsOnlyWhereACellChanged) {
  ScreenBuffer s;
  s.ClearDirty();
  uint64_t gen = s.generation();
  s.Put(0, 2, ' ', 0x07);  // same as before: nothing changes
  EXPECT_FALSE(s.RowDirty(2));
  EXPECT_EQ(s.generation(), gen);
  s.Put(0, 2, 'x', 0x07);
  EXPECT_TRUE(s.RowDirty(2));
  EXPECT_FALSE(s.RowDirty(1));
  EXPECT_FALSE(s.RowDirty(3));
  EXPECT_GT(s.generation(), gen);
}

TEST(ScreenBuffer, ScrollUpMovesRowsAndBlanksTheBottom) {
  ScreenBuffer s;
  for (int y = 0; y < 25; ++y) s.Put(0, y, static_cast<uint8_t>('a' + y), 0x07);
  s.ClearDirty();
  s.ScrollUp(2, 24, 1, 0x1F);
  EXPECT_EQ(s.At(0, 1).ch, 'b');  // above the region: untouched
  EXPECT_EQ(s.At(0, 2).ch, 'd');
  EXPECT_EQ(s.At(0, 23).ch, 'y');
  EXPECT_EQ(s.At(0, 24), (Cell{' ', 0x1F}));
  EXPECT_FALSE(s.RowDirty(1));
  EXPECT_TRUE(s.RowDirty(2));
  EXPECT_TRUE(s.RowDirty(24));
}

TEST(ScreenBuffer, CursorStaysOnTheScreen) {
  ScreenBuffer s;
  s.SetCursor(200, -3, true);
  EXPECT_EQ(s.cursorX(), 79);
  EXPECT_EQ(s.cursorY(), 0);
  EXPECT_TRUE(s.cursorVisible());
}

struct CountingPresenter : Presenter {
  int count = 0;
  void Present() override { ++count; }
};

TEST(Presenter, PresentNowAlwaysShowsPresentSoonHoldsBack) {
  CountingPresenter p;
  SetPresenter(&p);
  PresentNow();
  PresentNow();
  EXPECT_EQ(p.count, 2);
  // A burst of console writes right after a showing must not show every one of them.
  for (int i = 0; i < 1000; ++i) PresentSoon();
  EXPECT_LT(p.count, 100);
  SetPresenter(nullptr);
  PresentNow();  // without a presenter nothing happens
  EXPECT_EQ(CurrentPresenter(), nullptr);
}

}  // namespace
}  // namespace kade::screen
