// The colour dialog on the headless terminal, and its stored indexes.
#include "platform/tv/colorsel.h"

#include <gtest/gtest.h>

#include "platform/term/headless.h"
#include "platform/tv/app.h"
#include "platform/tv/bufstream.h"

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
