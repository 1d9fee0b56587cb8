// The real kademgr in tmux, as a new user meets it.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/tmux.h"
#include "tests/support/test_support.h"

namespace kade::test {
namespace {

std::string Manager() { return BinDir() + "/kademgr"; }

class E2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(Exists(Manager()));
  }
  void WithResources() { WriteFile(dir_.File("KADEMGR.TVR"), ReadFile(BinDir() + "/KADEMGR.TVR")); }
  TempDir dir_;
};

TEST_F(E2E, WithoutResourceFileThreeLinesAndNothingCreated) {
  TmuxSession s(dir_.path(), Manager());
  ASSERT_EQ(s.ExitCode(), 0) << s.Screen();
  const std::string screen = s.Screen();
  EXPECT_NE(screen.find("KADEMGR.TVR not Found !!!\n\nPlease correct !!!\nEXIT=0"), std::string::npos) << screen;
  EXPECT_FALSE(Exists(dir_.File("KADE.CFG")));
}

TEST_F(E2E, CreatesConfigurationAndShowsAboutBox) {
  WithResources();
  TmuxSession s(dir_.path(), Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  EXPECT_TRUE(Exists(dir_.File("KADE.CFG")));
  s.Keys("Enter");
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

TEST_F(E2E, AltXQuitsAndGivesTheScreenBack) {
  WithResources();
  TmuxSession s(dir_.path(), Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
  std::string cfg = ReadFile(dir_.File("KADE.CFG"));
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
  EXPECT_EQ(s.Screen().find("Configuration"), std::string::npos) << "the normal screen is back";
  EXPECT_EQ(ReadFile(dir_.File("KADE.CFG")), cfg);
}

TEST_F(E2E, MouseClickOnMenuTitleOpensIt) {
  WithResources();
  TmuxSession s(dir_.path(), Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
  // "  ≡  Configuration  Door": the door menu's title is at column 20.
  s.Click(21, 0);
  EXPECT_TRUE(s.WaitFor("Menu editor")) << s.Screen();
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitGone("Menu editor")) << s.Screen();
  s.Keys("Escape");
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

TEST_F(E2E, F10AndArrowsReachTheExitItem) {
  WithResources();
  TmuxSession s(dir_.path(), Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("Escape");  // cancels the about box; Esc goes on its own
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
  s.Keys("F10");
  s.Keys("Right");
  s.Keys("Right");
  s.Keys("Down");
  ASSERT_TRUE(s.WaitFor("DOS shell")) << s.Screen();
  s.Keys("End");
  s.Keys("Enter");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

}  // namespace
}  // namespace kade::test
