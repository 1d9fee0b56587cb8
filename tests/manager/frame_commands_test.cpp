// F1 in the manager and the colour and mouse commands.
#include "manager/frame_commands.h"

#include "manager/app_commands.h"
#include "platform/tv/colorsel.h"
#include "platform/tv/helpcompile.h"
#include "platform/tv/helpview.h"
#include "tests/manager/frame_test_support.h"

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
