// The colour dialog on the headless terminal, and its stored indexes.
#include "tv/colorsel.h"

#include <gtest/gtest.h>

#include "platform/term/headless.h"
#include "tv/app.h"
#include "tv/bufstream.h"

namespace kade::tv {
namespace {

class App : public TApplication {
 public:
  explicit App(term::Terminal& t) : TApplication(t) { Init(); }
};

class ColorDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ColorIndexes().clear(); }
  term::HeadlessTerminal term;
};

TEST_F(ColorDialogTest, EditsTheChosenItemOfACopy) {
  App app(term);
  TPalette palette = StandardAppPalette(apColor);
  const TPalette original = palette;
  ASSERT_EQ(static_cast<uint8_t>(palette[2]), 0x78);  // menu "Disabled": dark gray on light gray
  term.Then([&] {
    EXPECT_TRUE(term.Shows("Desktop")) << term.Text();
    EXPECT_TRUE(term.Shows("Foreground"));
  });
  term.Key(kbDown);  // group Menus
  term.Key(kbTab);   // item list
  term.Key(kbDown);  // "Disabled", entry 3
  term.Then([&] { EXPECT_TRUE(term.Shows("Selected disabled")) << term.Text(); });
  term.Key(kbTab);    // foreground
  term.Key(kbRight);  // 8 -> 9
  term.Key(kbTab);    // background
  term.Key(kbDown);   // 7 -> 3 (four on, wrapping round the eight)
  term.Key(kbEnter);
  EXPECT_EQ(RunColorDialog(palette, 24), cmOK);
  EXPECT_EQ(static_cast<uint8_t>(palette[2]), 0x39);
  palette[2] = original[2];
  EXPECT_EQ(palette, original) << "only the chosen entry changes";
  // The dialog remembers where it was: group 1, its item 1.
  EXPECT_EQ(ColorIndexes(), (std::vector<uint8_t>{1, 0, 1, 0}));

  // Cancel keeps the palette as it was; the next run starts at the remembered item.
  term.Then([&] { EXPECT_TRUE(term.Shows("Shortcut selected")) << "the Menus group is shown again"; });
  term.Key(kbTab);
  term.Key(kbTab);
  term.Key(kbRight);
  term.Key(kbEsc);
  TPalette before = palette;
  EXPECT_EQ(RunColorDialog(palette, 24), cmCancel);
  EXPECT_EQ(palette, before);
}

// Whichever list has the focus, the rows of both lists are in the normal list colour
// (entry 26 of the gray dialog); only the active list's focused item is in the focused one.
TEST_F(ColorDialogTest, OnlyTheFocusedItemOfTheActiveListHasTheFocusedColour) {
  App app(term);
  TPalette palette = StandardAppPalette(apColor);
  const uint8_t normal = 0x30, focused = 0x2F, selected = 0x3E;
  auto check = [&](bool groupsActive) {
    auto* d = dynamic_cast<TColorDialog*>(TProgram::deskTop->current);
    ASSERT_NE(d, nullptr);
    for (TListViewer* list : {static_cast<TListViewer*>(d->groupList), static_cast<TListViewer*>(d->itemList)}) {
      const bool active = (list == d->groupList) == groupsActive;
      ASSERT_LT(list->range, list->size.y) << "the list has empty rows";
      for (int row = 0; row < list->size.y; ++row) {
        const TPoint at = list->MakeGlobal({list->size.x - 1, row});
        const uint8_t expected = row == list->focused ? (active ? focused : selected) : normal;
        EXPECT_EQ(term.CellAt(at.x, at.y).attr, expected)
            << (list == d->groupList ? "groups" : "items") << " row " << row << (active ? " active" : " inactive");
      }
    }
  };
  term.Then([&] { check(true); });
  term.Key(kbTab);
  term.Then([&] { check(false); });
  term.Key(kbEsc);
  EXPECT_EQ(RunColorDialog(palette, 24), cmCancel);
}

TEST_F(ColorDialogTest, IndexesTravelThroughAStream) {
  TMemoryStream s;
  StoreColorIndexes(s);  // not used yet: a zero length
  ColorIndexes() = {2, 0, 3, 17};
  StoreColorIndexes(s);
  EXPECT_EQ(s.data(), std::string("\x00\x04\x02\x00\x03\x11", 6));
  s.Seek(0);
  ColorIndexes() = {9};
  LoadColorIndexes(s);
  EXPECT_TRUE(ColorIndexes().empty());
  LoadColorIndexes(s);
  EXPECT_EQ(ColorIndexes(), (std::vector<uint8_t>{2, 0, 3, 17}));
  LoadColorIndexes(s);  // past the end: the stream fails, the indexes stay
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(ColorIndexes().size(), 4u);
}

}  // namespace
}  // namespace kade::tv
