// The real kademgr in tmux: the door configuration and the door layout reached through the
// menus by keys, edited, confirmed, and the files checked on disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/e2e/tmux.h"
#include "tests/support/test_support.h"

namespace kade::test {
namespace {

class E2eDoorConfiguration : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    WriteFile(dir_.File("KADEMGR.TVR"), ReadFile(BinDir() + "/KADEMGR.TVR"));
    for (const char* folder : {"RA/BIN", "RA/KADEDOOR", "RA/MSGBASE", "RA/NETMAIL", "RA/LOG"})
      std::filesystem::create_directories(dir_.File("c/") + folder);
    WriteFile(dir_.File("c/RA/BIN/RA.EXE"), "MZ");
    WriteFile(dir_.File("c/RA/KADEDOOR/MAIN.ANS"), "");
    WriteFile(dir_.File("c/RA/MSGBASE/MSGTXT.BBS"), "");
    WriteFile(dir_.File("c/RA/NETMAIL/1.MSG"), "");
    WriteFile(dir_.File("c/RA/LOG/BBS.LOG"), "a caller\r\n");
  }
  // The manager with drive C: in the door tree.
  std::string Command() const { return "env KADE_DRIVES=C=" + dir_.File("c") + " " + BinDir() + "/kademgr"; }
  // The twelve value lines of KADE.CFG.
  std::string CfgLine(int n) const {
    std::string text = ReadFile(dir_.File("KADE.CFG"));
    size_t pos = 0;
    for (int i = 1; i < n; ++i) pos = text.find("\r\n", pos) + 2;
    return text.substr(pos, text.find("\r\n", pos) - pos);
  }
  // Past the about box, then the menu item reached by the menu's Alt key and the item's
  // letter; true when the dialog shows `shown`.
  static bool OpenFromMenu(const TmuxSession& s, const char* menu, const char* item, const char* shown) {
    if (!s.WaitFor("ZuveRidozod v2.10")) return false;
    s.Keys("Enter");
    if (!s.WaitGone("ZuveRidozod")) return false;
    s.Keys(menu);
    s.Keys(item);
    return s.WaitFor(shown);
  }
  // OK of the configuration dialog (the Ok button follows the fax choice), then Alt-X;
  // true when the program ended with exit code 0.
  static bool ConfirmAndQuit(const TmuxSession& s) {
    s.Keys("M-s");
    s.Keys("Tab");
    s.Keys("Space");
    if (!s.WaitGone("Door configuration")) return false;
    s.Keys("M-x");
    return s.ExitCode() == 0;
  }
  TempDir dir_;
};

TEST_F(E2eDoorConfiguration, PathTypedInThePathsDialogReachesKadeCfgThroughOk) {
  TmuxSession s(dir_.path(), Command());
  ASSERT_TRUE(OpenFromMenu(s, "M-c", "d", "Door configuration")) << s.Screen();
  s.Keys("M-f");
  s.Literal("300");
  s.Keys("M-p");
  ASSERT_TRUE(s.WaitFor("Log file")) << s.Screen();
  s.Literal("c:\\RA\\BIN");  // the BBS path has the focus, its text selected
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("Log file")) << s.Screen();
  EXPECT_EQ(CfgLine(9), "c:\\ra\\bin\\") << "not written before the main dialog's OK";
  ASSERT_TRUE(ConfirmAndQuit(s)) << s.Screen();
  EXPECT_EQ(CfgLine(9), "c:\\RA\\BIN\\");
  EXPECT_EQ(CfgLine(1), "44");
  EXPECT_EQ(CfgLine(14), "Configuration File of this nice program written by: Dalhoven.");
  EXPECT_FALSE(Exists(dir_.File("ERROR.LOG")));
}

// The download command edited as a sysop types at a UTF-8 terminal: what CP437 holds arrives
// as its CP437 byte, the euro sign (which it does not hold) is dropped, and overwrite, a
// Shift selection, a word move and a click all edit the same line.
TEST_F(E2eDoorConfiguration, TypingAtAUtf8TerminalReachesKadeCfgAsCp437) {
  TmuxSession s(dir_.path(), "env LANG=C.UTF-8 LC_ALL= " + Command(), 80, 24);
  ASSERT_TRUE(OpenFromMenu(s, "M-c", "d", "Door configuration")) << s.Screen();
  s.Keys("M-d");                        // the download command, its text selected
  s.Literal("dsz \u00fc\u20ac\u00e9");  // "dsz üé": typing replaces the selection
  s.Keys("Home");
  s.Keys("IC");  // overwrite
  s.Literal("D");
  s.Keys("IC");  // insert again
  s.Keys("End");
  s.Keys("S-Left");
  s.Literal("\u00df");  // ß over the selected é
  s.Keys("C-Left");
  s.Literal("x");
  ASSERT_TRUE(s.WaitFor("Dsz x\u00fc\u00df")) << s.Screen();
  s.Click(14, 7);  // between "D" and "s"
  s.Literal("!");
  ASSERT_TRUE(s.WaitFor("D!sz x\u00fc\u00df")) << s.Screen();
  ASSERT_TRUE(ConfirmAndQuit(s)) << s.Screen();
  EXPECT_EQ(CfgLine(6), "D!sz x\x81\xE1");
  EXPECT_FALSE(Exists(dir_.File("ERROR.LOG")));
}

TEST_F(E2eDoorConfiguration, LayoutChangedInGroupBReachesKadeCtlThroughOk) {
  TmuxSession s(dir_.path(), Command());
  ASSERT_TRUE(OpenFromMenu(s, "M-d", "l", "Default layout")) << s.Screen();
  ASSERT_EQ(std::filesystem::file_size(dir_.File("KADE.CTL")), 2831u) << "created on opening";
  s.Keys("M-d");   // a new file has no layout yet: the door's defaults
  s.Click(35, 7);  // the Article screen layout button
  ASSERT_TRUE(s.WaitFor("Position of the page number")) << s.Screen();
  s.Keys("Tab");  // the first item's column
  s.Keys("C-y");
  s.Literal("40");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("Position of the page number")) << s.Screen();
  s.Click(55, 16);  // Ok
  ASSERT_TRUE(s.WaitGone("Default layout")) << s.Screen();
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
  const std::string ctl = ReadFile(dir_.File("KADE.CTL"));
  ASSERT_EQ(ctl.size(), 2831u);
  auto int16At = [&](size_t offset) {
    return static_cast<int16_t>(static_cast<uint8_t>(ctl[offset]) | (static_cast<uint8_t>(ctl[offset + 1]) << 8));
  };
  EXPECT_EQ(int16At(822), 40) << "group B, item 1's column";
  EXPECT_EQ(int16At(866), 5) << "its row, the default";
  EXPECT_EQ(int16At(740), 26) << "group A, item 1's column, the default";
  EXPECT_EQ(ctl[802], 1) << "group B, item 1 on";
  EXPECT_EQ(static_cast<uint8_t>(ctl[800]), 14) << "group A's foreground";
  EXPECT_FALSE(Exists(dir_.File("ERROR.LOG")));
}

TEST_F(E2eDoorConfiguration, ReadOnlyKadeCfgEndsThroughTheErrorLogAndStaysAsItWas) {
  WriteFile(dir_.File("KADE.CFG"), "7\r\nMy BBS\r\n");
  const std::string before = ReadFile(dir_.File("KADE.CFG"));
  std::filesystem::permissions(dir_.File("KADE.CFG"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
  TmuxSession s(dir_.path(), Command());
  ASSERT_TRUE(OpenFromMenu(s, "M-c", "d", "Door configuration")) << s.Screen();
  s.Keys("M-s");
  s.Keys("Tab");
  s.Keys("Space");  // Ok: KADE.CFG cannot be written
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
  EXPECT_TRUE(Exists(dir_.File("ERROR.LOG"))) << s.Screen();
  EXPECT_EQ(ReadFile(dir_.File("KADE.CFG")), before);
}

// The run-time error's notice stays on the terminal after the end, each character as the
// frames showed it: in a locale that is not UTF-8 the ASCII stand-in of the square before
// the text, never its raw CP437 byte.
TEST_F(E2eDoorConfiguration, TheKeptErrorNoticeShowsItsCharactersAsTheFramesDo) {
  WriteFile(dir_.File("KADE.CFG"), "7\r\nMy BBS\r\n");
  std::filesystem::permissions(dir_.File("KADE.CFG"), std::filesystem::perms::owner_read);
  const struct {
    const char* locale;
    const char* line;
  } cases[] = {
      {"C.UTF-8", "\u25A0 Runtime error 5 at 0000:0000 (File access denied)"},
      {"C", "* Runtime error 5 at 0000:0000 (File access denied)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    TmuxSession s(dir_.path(), std::string("env LANG=") + c.locale + " LC_ALL= " + Command());
    ASSERT_TRUE(OpenFromMenu(s, "M-c", "d", "Door configuration")) << s.Screen();
    s.Keys("M-s");
    s.Keys("Tab");
    s.Keys("Space");  // Ok: KADE.CFG cannot be written
    EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
    EXPECT_NE(s.Screen().find(std::string("\n") + c.line + "\n"), std::string::npos) << s.Screen();
  }
}

}  // namespace
}  // namespace kade::test
