// F1 in the manager and the colour and mouse commands.
#include "manager/frame_commands.h"

#include "manager/app_commands.h"
#include "tests/manager/frame_test_support.h"
#include "tv/colorsel.h"
#include "tv/helpcompile.h"
#include "tv/helpview.h"
#include "tv/window.h"

namespace kade {
namespace {

using namespace kade::tv;
using test::FrameTest;

int HelpWindows() {
  int n = 0;
  for (TView* v : TProgram::deskTop->Views()) n += dynamic_cast<THelpWindow*>(v) != nullptr;
  return n;
}

TEST_F(FrameTest, F1OnTheAboutBoxShowsItsTopicAndF1InHelpOpensNoSecondWindow) {
  app = std::make_unique<TManagerApp>(term);  // the about box is up: no Enter yet
  term.Key(kbF1);
  term.Then([&] {
    EXPECT_TRUE(term.Shows("About the manager")) << term.Text();
    EXPECT_EQ(HelpWindows(), 1);
    EXPECT_EQ(HelpInUse, 1);
  });
  term.Key(kbF1);
  term.Then([&] { EXPECT_EQ(HelpWindows(), 1) << "F1 inside help"; });
  term.Key(kbTab);
  term.Key(kbEnter);  // the about topic's reference: the overview
  term.Then([&] { EXPECT_TRUE(term.Shows("KadeDoor Manager")) << term.Text(); });
  term.Key(kbEsc);
  term.Then([&] {
    EXPECT_EQ(HelpWindows(), 0);
    EXPECT_EQ(HelpInUse, 0);
    EXPECT_TRUE(term.Shows("ZuveRidozod v2.10")) << "back in the about box";
  });
  term.Key(kbEnter);
  RunToQuit();
}

// F1 on a highlighted menu item: the item's topic in front of the open drop-down; Esc
// closes the help and the menu is still open on the same item.
TEST_F(FrameTest, F1FromAMenuItemShowsItsHelpInFrontOfTheDropDown) {
  App();
  term.Key(AltCode('D'));
  term.Key(kbEnd);  // Exit
  term.Then([&] { ASSERT_TRUE(term.Shows("DOS shell")) << term.Text(); });
  term.Key(kbF1);
  term.Then([&] {
    EXPECT_TRUE(term.Shows("Ends the manager (also Alt-X)")) << term.Text();
    EXPECT_NE(term.Row(3).find(" Help "), std::string::npos) << "the help window's title, not the menu\n"
                                                             << term.Text();
    EXPECT_FALSE(term.Shows("DOS shell")) << "the drop-down lies behind the help\n" << term.Text();
    EXPECT_EQ(HelpWindows(), 0) << "above the desktop";
  });
  term.Key(kbEsc);
  term.Then([&] {
    EXPECT_FALSE(term.Shows("Ends the manager")) << term.Text();
    EXPECT_TRUE(term.Shows("DOS shell")) << "the menu is open again\n" << term.Text();
    EXPECT_TRUE(TProgram::menuActive);
  });
  term.Key(kbEsc);
  term.Key(kbEsc);
  RunToQuit();
}

// F6 brings the window at the back to the front, Shift-F6 sends the front one to the back:
// either way round, every window of the desktop comes to the front in turn.
TEST_F(FrameTest, F6AndShiftF6GoRoundTheWindowsOnTheDesktop) {
  App();
  std::vector<TWindow*> windows;
  term.Then([&] {
    for (int i = 1; i <= 3; ++i) {
      windows.push_back(
          new TWindow(TRect(i * 5, i * 2, i * 5 + 30, i * 2 + 8), "Window " + std::to_string(i), wnNoNumber));
      TProgram::deskTop->Insert(windows.back());
    }
  });
  auto front = [] { return dynamic_cast<TWindow*>(TProgram::deskTop->current); };
  std::vector<TWindow*> seen;
  for (int i = 0; i < 3; ++i) {
    term.Key(kbF6);
    term.Then([&] { seen.push_back(front()); });
  }
  term.Then([&] {
    EXPECT_EQ(seen, (std::vector<TWindow*>{windows[0], windows[1], windows[2]})) << "F6";
    EXPECT_EQ(TProgram::deskTop->Views().back(), windows[2]) << "the current window is in front";
    EXPECT_NE(term.Row(7).find("Window 3"), std::string::npos) << term.Text();
    seen.clear();
  });
  for (int i = 0; i < 3; ++i) {
    term.Key(kbShiftF6);
    term.Then([&] { seen.push_back(front()); });
  }
  term.Then([&] { EXPECT_EQ(seen, (std::vector<TWindow*>{windows[1], windows[0], windows[2]})) << "Shift-F6"; });
  RunToQuit();
}

TEST_F(FrameTest, HelpBesideTheProgramIsFoundAndOneInTheCurrentFolderWins) {
  // The tests run from the binaries' folder, where the build put KADEHLP.HLP; the current
  // folder holds none at first.
  Command(cmViewLog);
  term.Key(kbF1);
  term.Then([&] { EXPECT_TRUE(term.Shows("The BBS log viewer")) << term.Text(); });
  term.Key(kbEsc);
  term.Then([&] {
    HelpSource src;
    std::vector<std::string> errors;
    ASSERT_TRUE(CompileHelpSource(".topic Log=4\n The help of the current folder\n", "t", src, errors));
    test::WriteFile(dir.File("KADEHLP.HLP"), EncodeHelpFile(src.topics, src.contexts, src.topicOf));
  });
  term.Key(kbF1);
  term.Then([&] { EXPECT_TRUE(term.Shows("The help of the current folder")) << term.Text(); });
  term.Key(kbEsc);
  // A broken help file in the current folder is found first and says it cannot be opened.
  term.Then([&] { test::WriteFile(dir.File("KADEHLP.HLP"), "broken"); });
  term.Key(kbF1);
  term.Then([&] {
    EXPECT_TRUE(ShowsString(2)) << term.Text();
    EXPECT_EQ(HelpWindows(), 0);
  });
  term.Key(kbEnter);
  // While help is not allowed (the list and import dialogs), F1 does nothing.
  term.Then([&] { HelpAllowed = 0; });
  term.Key(kbF1);
  term.Then([&] {
    EXPECT_FALSE(ShowsString(2));
    EXPECT_EQ(HelpWindows(), 0);
    HelpAllowed = 1;
  });
  RunToQuit();
}

TEST_F(FrameTest, ColorsCommandRedrawsWithTheNewPaletteUnlessCancelled) {
  auto saved = TManagerApp::Palettes();
  ColorIndexes().clear();
  const uint8_t desktop = static_cast<uint8_t>(TManagerApp::Palettes()[0][0]);
  Command(cmColors);
  term.Key(kbTab);    // item list: Desktop, Color
  term.Key(kbTab);    // foreground
  term.Key(kbRight);  // one colour on
  term.Key(kbEsc);
  term.Then([&] { EXPECT_EQ(static_cast<uint8_t>(TManagerApp::Palettes()[0][0]), desktop); });
  Command(cmColors);
  term.Key(kbTab);
  term.Key(kbTab);
  term.Key(kbRight);
  term.Key(kbEnter);
  term.Then([&] {
    const uint8_t changed = static_cast<uint8_t>(TManagerApp::Palettes()[0][0]);
    EXPECT_EQ(changed, (desktop & 0xF0) | ((desktop + 1) & 0x0F));
    EXPECT_EQ(term.CellAt(40, 12).attr, changed) << "the desktop is drawn again";
  });
  Command(cmMouse);
  term.Then([&] { EXPECT_TRUE(term.Shows("Reverse mouse buttons")) << term.Text(); });
  term.Key(kbEsc);
  RunToQuit();
  TManagerApp::Palettes() = saved;
}

}  // namespace
}  // namespace kade
