// The real kademgr in tmux, as a new user meets it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/e2e/tmux.h"
#include "tests/support/test_support.h"

namespace kade::test {
namespace {

std::string Manager() { return BinDir() + "/kademgr"; }

// F10 starts on the first title: two to the right is the door menu.
void OpenDoorMenuByF10(const TmuxSession& s) {
  // Keys does not wait for the program, so the helper returns only once the opened menu can be
  // seen. A failed ASSERT_TRUE leaves just this function, and the calling test goes on.
  s.Keys("F10");
  s.Keys("Right");
  s.Keys("Right");
  s.Keys("Down");
  ASSERT_TRUE(s.WaitFor("DOS shell")) << s.Screen();
}

class E2eManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(Exists(Manager()));
  }
  // Not part of SetUp, because one test needs the folder without the resource file.
  void WithResources() { WriteFile(dir_.File("KADEMGR.TVR"), ReadFile(BinDir() + "/KADEMGR.TVR")); }
  TempDir dir_;
};

TEST_F(E2eManager, WithoutResourceFileThreeLinesAndNothingCreated) {
  TmuxSession s(dir_.path(), Manager());
  // ExitCode comes first because it waits for the end of the program; the screen read after it is
  // the final one.
  ASSERT_EQ(s.ExitCode(), 0) << s.Screen();
  const std::string screen = s.Screen();
  // The text runs on into EXIT=0, so this also shows that nothing is printed after the second
  // message.
  EXPECT_NE(screen.find("KADEMGR.TVR not Found !!!\n\nPlease correct !!!\nEXIT=0"), std::string::npos) << screen;
  EXPECT_FALSE(Exists(dir_.File("KADE.CFG")));
}

TEST_F(E2eManager, CreatesConfigurationAndShowsAboutBox) {
  WithResources();
  TmuxSession s(dir_.path(), Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  // The file must be there as soon as the about box shows, before any key is pressed.
  EXPECT_TRUE(Exists(dir_.File("KADE.CFG")));
  s.Keys("Enter");
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

TEST_F(E2eManager, AltXQuitsAndGivesTheScreenBack) {
  WithResources();
  TmuxSession s(dir_.path(), Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
  // Taken while the manager still runs, to compare with the file after the exit: quitting must not
  // change the configuration.
  std::string cfg = ReadFile(dir_.File("KADE.CFG"));
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
  EXPECT_EQ(s.Screen().find("Configuration"), std::string::npos) << "the normal screen is back";
  EXPECT_EQ(ReadFile(dir_.File("KADE.CFG")), cfg);
  std::set<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) files.insert(e.path().filename().string());
  // A directory is listed in no fixed order, so the names go into a set before they are compared.
  EXPECT_EQ(files, (std::set<std::string>{"KADE.CFG", "KADEMGR.TVR"})) << "nothing else written";
}

// Terminals without an alternate screen (the Linux console, a VT100) keep what was drawn
// after the program ends unless it clears the screen itself.
TEST_F(E2eManager, WithoutAnAlternateScreenTheScreenIsClearedOnExit) {
  for (const char* term : {"linux", "vt100"}) {
    WithResources();
    // The assignment before the command sets TERM for the manager alone, in place of the value
    // tmux gives the pane. The second round runs in the same folder and finds the KADE.CFG of the
    // first.
    TmuxSession s(dir_.path(), std::string("TERM=") + term + " " + Manager());
    ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << term << "\n" << s.Screen();
    s.Keys("Enter");
    ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
    s.Keys("M-x");
    EXPECT_EQ(s.ExitCode(), 0) << term << "\n" << s.Screen();
    const std::string screen = s.Screen();
    // Three shade characters in a row are the pattern of the desktop background.
    EXPECT_EQ(screen.find("\u2591\u2591\u2591"), std::string::npos) << term << ": the desktop stayed\n" << screen;
    EXPECT_EQ(screen.find("Alt-X Exit"), std::string::npos) << term << "\n" << screen;
    EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
  }
}

TEST_F(E2eManager, MouseClickOnMenuTitleOpensIt) {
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

TEST_F(E2eManager, F10AndArrowsReachTheExitItem) {
  WithResources();
  TmuxSession s(dir_.path(), Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("Escape");  // cancels the about box; Esc goes on its own
  // The wait also keeps Esc apart from the next key: a terminal sends Alt with a key as Esc and
  // that key, so bytes arriving together could be read as one Alt key.
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
  OpenDoorMenuByF10(s);
  s.Keys("End");
  s.Keys("Enter");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

TEST_F(E2eManager, TheDesktopFollowsAResize) {
  WithResources();
  TmuxSession s(dir_.path(), Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  // The about box is still open here, so the resize is handled while a dialog waits for input.
  s.Resize(100, 30);
  // The status line moves to the new bottom row, the clock to the new right edge.
  EXPECT_TRUE(s.WaitForRow(29, "Alt-X Exit")) << s.Screen();
  // The ≡ is one column but three bytes in UTF-8, so 100 filled columns are 99 + 3 = 102 bytes.
  // tmux leaves out blanks at the end of a row, so the length also shows that the last column is
  // in use.
  EXPECT_EQ(s.Row(0).size(), 100u + 2u) << "the ≡ takes three bytes: " << s.Row(0);
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

// 80 x 24, the default of most terminals and SSH sessions: the whole screen, status line
// included; below it the notice, and the screen back when the window grows again.
TEST_F(E2eManager, EightyByTwentyFourShowsTheStatusLineAndSmallerANotice) {
  WithResources();
  TmuxSession s(dir_.path(), Manager(), 80, 24);
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  // Rows count from 0, so row 23 is the last of 24.
  EXPECT_TRUE(s.WaitForRow(23, "Alt-X Exit")) << s.Screen();
  s.Resize(70, 20);
  EXPECT_TRUE(s.WaitForRow(0, "Please make the window at least 80 x 24 (now 70 x 20)")) << s.Screen();
  // The box is only hidden: no key is sent before it shows again at 80 x 24, and Enter then closes
  // it as usual.
  EXPECT_EQ(s.Screen().find("ZuveRidozod"), std::string::npos) << s.Screen();
  s.Resize(80, 24);
  EXPECT_TRUE(s.WaitForRow(23, "Alt-X Exit")) << s.Screen();
  EXPECT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << "the about box is back\n" << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

// The cursor of an input line does not stay on the notice, and shows on the line again
// when the window has grown back.
TEST_F(E2eManager, TheNoticeHidesTheCursorOfAnInputLineUntilTheWindowGrowsBack) {
  WithResources();
  TmuxSession s(dir_.path(), Manager(), 80, 24);
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
  s.Keys("M-c");
  s.Keys("d");
  ASSERT_TRUE(s.WaitFor("Door configuration")) << s.Screen();
  s.Keys("M-d");  // the download command's input line
  ASSERT_TRUE(s.WaitForCursor(true)) << s.Screen();
  s.Resize(70, 20);
  ASSERT_TRUE(s.WaitForRow(0, "Please make the window at least 80 x 24 (now 70 x 20)")) << s.Screen();
  EXPECT_TRUE(s.WaitForCursor(false)) << "the cursor shows on the notice\n" << s.Screen();
  s.Resize(80, 24);
  ASSERT_TRUE(s.WaitFor("Door configuration")) << s.Screen();
  EXPECT_TRUE(s.WaitForCursor(true)) << s.Screen();
  s.Keys("Escape");
  ASSERT_TRUE(s.WaitGone("Door configuration")) << s.Screen();
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

// The program's process id, written by the shell that then becomes the program.
std::string WithPid(const std::string& pidFile, const std::string& command) {
  // The single quotes keep the outer shell from expanding $$, and exec keeps the process id, so
  // the number written is the manager's own. Neither argument may hold a single quote, and the
  // command may not start with a variable assignment, which exec would take for the program's
  // name.
  return "sh -c 'echo $$ > " + pidFile + "; exec " + command + "'";
}

TEST_F(E2eManager, TermAndHupEndInOrderAndGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP}) {
    WithResources();
    TmuxSession s(dir_.path(), WithPid(dir_.File("pid"), Manager()));
    ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
    // The shell writes the file before it becomes the manager, so once the about box shows, the
    // number belongs to this run and not to the round before.
    pid_t pid = static_cast<pid_t>(std::stol(ReadFile(dir_.File("pid"))));
    // kill with 0 or a negative number would signal a whole process group, which could include the
    // test itself.
    ASSERT_GT(pid, 0);
    kill(pid, sig);
    // A program that a signal kills outright gives 128 plus the signal number, 143 for SIGTERM and
    // 129 for SIGHUP, so 0 means that it ended by itself.
    EXPECT_EQ(s.ExitCode(), 0) << "signal " << sig << "\n" << s.Screen();
    EXPECT_EQ(s.Screen().find("ZuveRidozod"), std::string::npos) << s.Screen();
  }
}

TEST_F(E2eManager, InterruptEndsWithTheCtrlCText) {
  WithResources();
  TmuxSession s(dir_.path(), WithPid(dir_.File("pid"), Manager()));
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  // Sent to the manager's process alone, so the shell around it lives on to print the EXIT line.
  kill(static_cast<pid_t>(std::stol(ReadFile(dir_.File("pid")))), SIGINT);
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
  EXPECT_NE(s.Screen().find("User used ^C to abort program"), std::string::npos) << s.Screen();
  EXPECT_EQ(s.Screen().find("Alt-X Exit"), std::string::npos) << s.Screen();
  // An interrupt must not be logged as an error.
  EXPECT_FALSE(Exists(dir_.File("ERROR.LOG")));
}

TEST_F(E2eManager, SuspendAndContinueRepaint) {
  WithResources();
  TmuxSession s(dir_.path(), WithPid(dir_.File("pid"), Manager()));
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  pid_t pid = static_cast<pid_t>(std::stol(ReadFile(dir_.File("pid"))));
  // Unlike SIGSTOP, SIGTSTP can be caught, which gives the program the chance to restore the
  // terminal before it stops.
  kill(pid, SIGTSTP);
  EXPECT_TRUE(s.WaitGone("Alt-X Exit")) << "the terminal is given back while stopped\n" << s.Screen();
  kill(pid, SIGCONT);
  // No key is sent after SIGCONT, so the repaint has to come from the signal alone.
  EXPECT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  EXPECT_TRUE(s.WaitFor("Alt-X Exit")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

// As a sysop meets it in an interactive shell: Ctrl-Z stops the manager and gives the
// terminal back, the shell says "Stopped", fg brings the whole screen back (the about box
// still open); on a window below 80 x 24 Alt-X ends the program from that box, exit 0.
TEST_F(E2eManager, CtrlZStopsToTheShellFgComesBackAndAltXEndsOnTheNotice) {
  WithResources();
  TmuxSession s(dir_.path(), "env PS1='$ ' bash --norc --noprofile -i");
  ASSERT_TRUE(s.WaitForRow(0, "$")) << s.Screen();
  s.Literal(Manager() + "\r");
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("C-z");
  ASSERT_TRUE(s.WaitFor("Stopped")) << s.Screen();
  EXPECT_EQ(s.Screen().find("Alt-X Exit"), std::string::npos) << s.Screen();
  s.Literal("fg\r");
  EXPECT_TRUE(s.WaitForRow(0, "Configuration")) << "the menu bar is back\n" << s.Screen();
  EXPECT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  EXPECT_TRUE(s.WaitFor("Alt-X Exit")) << s.Screen();
  s.Resize(70, 20);
  ASSERT_TRUE(s.WaitForRow(0, "Please make the window at least 80 x 24")) << s.Screen();
  s.Keys("M-x");
  ASSERT_TRUE(s.WaitGone("Please make")) << s.Screen();
  s.Literal("echo RC=$?\r");  // the status of fg is the program's
  EXPECT_TRUE(s.WaitFor("RC=0")) << s.Screen();
  EXPECT_TRUE(Exists(dir_.File("KADE.CFG")));
}

// Started without a job-control shell (as tmux or ssh start a command) nobody could bring
// a stopped program back: Ctrl-Z is a key that does nothing, and Alt-X after it still ends.
TEST_F(E2eManager, CtrlZWithoutAShellDoesNotStopTheProgram) {
  WithResources();
  TmuxSession s(dir_.path(), Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
  s.Keys("C-z");
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

// A terminal the programs cannot draw on: the sentence names the program that says it.
TEST_F(E2eManager, ADumbTerminalIsRefusedInTheProgramsOwnName) {
  WithResources();
  for (const char* program : {"kademgr", "kadeext"}) {
    SCOPED_TRACE(program);
    TmuxSession s(dir_.path(), std::string("TERM=dumb ") + BinDir() + "/" + program);
    EXPECT_EQ(s.ExitCode(), 1) << s.Screen();
    EXPECT_NE(s.Screen().find(std::string(program) + ": this terminal cannot place the cursor"), std::string::npos)
        << s.Screen();
  }
}

TEST_F(E2eManager, DosShellComesBackToTheSameScreen) {
  WithResources();
  // COMSPEC names the shell to start, here one that understands the line typed below.
  TmuxSession s(dir_.path(), "COMSPEC=/bin/sh " + Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
  OpenDoorMenuByF10(s);
  // Up wraps from the top of the menu to its end, so two presses reach the DOS shell item, just
  // above the last one.
  s.Keys("Up");
  s.Keys("Up");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitFor("Type EXIT")) << s.Screen();
  s.Literal("echo shell-was-here; exit\r");
  // The status line returns only with the manager's screen, so this wait has to come before the
  // search for leftover shell text.
  EXPECT_TRUE(s.WaitFor("Alt-X Exit")) << s.Screen();
  EXPECT_EQ(s.Screen().find("shell-was-here"), std::string::npos) << "the manager's screen is back\n" << s.Screen();
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

}  // namespace
}  // namespace kade::test
