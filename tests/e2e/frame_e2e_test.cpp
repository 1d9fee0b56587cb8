// The real kademgr in tmux: help on F1 and the BBS log viewer of the demo door.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/tmux.h"
#include "tests/support/test_support.h"

namespace kade::test {
namespace {

namespace fs = std::filesystem;

// The program is started by its full path, so a test can give it another folder to run in.
std::string Manager() { return BinDir() + "/kademgr"; }

class E2eFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, as does a failed ASSERT_TRUE on the
    // next line.
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(Exists(Manager()));
  }
  TempDir root_;
};

TEST_F(E2eFrame, F1OnTheAboutBoxShowsItsTopic) {
  // The resource file has to lie in the folder the manager runs in, so it is copied there before
  // the session starts.
  WriteFile(root_.File("KADEMGR.TVR"), ReadFile(BinDir() + "/KADEMGR.TVR"));
  TmuxSession s(root_.path(), Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("F1");
  ASSERT_TRUE(s.WaitFor("About the manager")) << s.Screen();
  s.Keys("F1");  // inside help: no second window
  s.Keys("Escape");
  // One Esc must be enough to take the topic away; had the second F1 opened another help window,
  // its text would still be on the screen.
  ASSERT_TRUE(s.WaitGone("About the manager")) << s.Screen();
  EXPECT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << "back in the about box\n" << s.Screen();
  s.Keys("Enter");
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

// The demo door folder C:\KADE with its KADE.CFG, whose log file is C:\RA\LOG\BBS.LOG.
TEST_F(E2eFrame, DemoLogViewerScrollsWithKeysAndTheWheel) {
  const std::string c = root_.File("c");
  fs::create_directories(c + "/kade");
  fs::create_directories(c + "/ra/log");
  WriteFile(c + "/kade/KADE.CFG", ReadFile(SourceDir() + "/demo/door/KADE.CFG"));
  WriteFile(c + "/kade/KADEMGR.TVR", ReadFile(BinDir() + "/KADEMGR.TVR"));
  WriteFile(c + "/ra/log/BBS.LOG", ReadFile(SourceDir() + "/demo/log/BBS.LOG"));
  // KADE_DRIVES makes the folder c stand for drive C:, so the DOS path of the log in KADE.CFG
  // leads to the copy made above.
  TmuxSession s(c + "/kade", "KADE_DRIVES='C=" + c + "' " + Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
  s.Keys("M-c");
  ASSERT_TRUE(s.WaitFor("View BBS log")) << s.Screen();
  s.Keys("v");
  ASSERT_TRUE(s.WaitFor("Piet Bakker on-line")) << s.Screen();
  EXPECT_NE(s.Screen().find("c:\\ra\\log\\bbs.log"), std::string::npos) << "titled with the path\n" << s.Screen();
  // This line must be out of view now, or finding it after PageDown would not prove that the text
  // scrolled.
  EXPECT_EQ(s.Screen().find("Last called on 02-Nov-26"), std::string::npos);  // line 14
  s.Keys("PageDown");
  ASSERT_TRUE(s.WaitFor("Last called on 02-Nov-26")) << s.Screen();
  EXPECT_TRUE(s.WaitGone("Piet Bakker on-line")) << s.Screen();
  // Back to the top, so that the wheel starts from the same place as PageDown did.
  s.Keys("C-PageUp");
  ASSERT_TRUE(s.WaitFor("Piet Bakker on-line")) << s.Screen();
  // Four turns of the wheel down over the window (SGR mouse reports), three lines each.
  for (int i = 0; i < 4; ++i) s.Literal("\x1b[<65;40;12M");
  ASSERT_TRUE(s.WaitFor("Last called on 02-Nov-26")) << s.Screen();
  EXPECT_TRUE(s.WaitGone("Piet Bakker on-line")) << s.Screen();
  // Button 64 is wheel up, 65 above is wheel down; 40;12 is the column and row counted from 1.
  // Four turns of three lines take back the 12 lines scrolled down.
  s.Literal("\x1b[<64;40;12M");
  s.Literal("\x1b[<64;40;12M");
  s.Literal("\x1b[<64;40;12M");
  s.Literal("\x1b[<64;40;12M");
  EXPECT_TRUE(s.WaitFor("Piet Bakker on-line")) << s.Screen();
  s.Keys("M-F3");
  ASSERT_TRUE(s.WaitGone("Piet Bakker")) << s.Screen();
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

}  // namespace
}  // namespace kade::test
