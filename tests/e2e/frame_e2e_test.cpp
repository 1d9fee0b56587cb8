// The real kademgr in tmux: help on F1 and the BBS log viewer of the demo door: keys, the
// wheel, finding text, and lines the BBS writes while the viewer is open.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(Exists(Manager()));
  }
  // The demo door folder C:\KADE with its KADE.CFG, whose log file C:\RA\LOG\BBS.LOG holds
  // log; returns the folder standing for drive C.
  std::string DoorWithLog(const std::string& log) {
    const std::string c = root_.File("c");
    fs::create_directories(c + "/kade");
    fs::create_directories(c + "/ra/log");
    WriteDoorConfig(c + "/kade");
    WriteFile(c + "/kade/KADEMGR.TVR", ReadFile(BinDir() + "/KADEMGR.TVR"));
    WriteFile(c + "/ra/log/BBS.LOG", log);
    return c;
  }
  // Past the about box, the Configure menu and its View BBS log item.
  static void OpenLogViewer(TmuxSession& s) {
    ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
    s.Keys("Enter");
    ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();
    s.Keys("M-c");
    ASSERT_TRUE(s.WaitFor("View BBS log")) << s.Screen();
    s.Keys("v");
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

// The cells of a screen captured with its colours: each character with the colours and
// attributes it is shown in, one row a line. A blank's foreground does not show, so it is
// left out.
std::string ShownCells(const std::string& captured) {
  std::string fg = "39", bg = "49", attrs, cells;
  for (size_t i = 0; i < captured.size();) {
    if (captured.compare(i, 2, "\x1b[") == 0) {
      const size_t end = captured.find('m', i);
      std::vector<std::string> params;
      std::string rest = captured.substr(i + 2, end - i - 2);
      for (size_t at = 0; at <= rest.size();) {
        size_t semi = rest.find(';', at);
        if (semi == std::string::npos) semi = rest.size();
        params.push_back(rest.substr(at, semi - at));
        at = semi + 1;
      }
      for (size_t k = 0; k < params.size(); ++k) {
        const std::string& p = params[k];
        const int n = p.empty() ? 0 : std::stoi(p);
        std::string extended = p;
        if ((n == 38 || n == 48) && k + 2 < params.size()) {
          extended += ";" + params[k + 1] + ";" + params[k + 2];
          k += 2;
        }
        if (n == 0) fg = "39", bg = "49", attrs.clear();
        else if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97) || n == 38) fg = extended;
        else if ((n >= 40 && n <= 49) || (n >= 100 && n <= 107) || n == 48) bg = extended;
        else attrs += p + ",";
      }
      i = end + 1;
      continue;
    }
    if (captured[i] == '\n') {
      cells += "\n";
      ++i;
      continue;
    }
    size_t length = 1;  // one UTF-8 character
    while (i + length < captured.size() && (static_cast<unsigned char>(captured[i + length]) & 0xC0) == 0x80) ++length;
    const std::string ch = captured.substr(i, length);
    cells += "[" + ch + " " + (ch == " " ? std::string("-") : fg) + " " + bg + " " + attrs + "]";
    i += length;
  }
  return cells;
}

// What the frames send is only what changed, in as few bytes as the terminal allows: a
// highlight moved twice round a menu of two items looks, colour for colour, as the menu did
// when it was drawn whole.
TEST_F(E2eFrame, AMenuRedrawnByItsChangesLooksAsDrawnWhole) {
  WriteFile(root_.File("KADEMGR.TVR"), ReadFile(BinDir() + "/KADEMGR.TVR"));
  TmuxSession s(root_.path(), Manager(), 80, 24);
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("Enter");
  s.Keys("F10");
  s.Keys("Down");
  s.Keys("Right");
  ASSERT_TRUE(s.WaitFor("View BBS log")) << s.Screen();
  auto menuRows = [&] {
    std::string rows, all = s.ScreenWithColours();
    size_t at = 0;
    for (int y = 0; y < 8 && at != std::string::npos; ++y) {
      size_t end = all.find('\n', at);
      if (y >= 1) rows += all.substr(at, end - at) + "\n";
      at = end == std::string::npos ? end : end + 1;
    }
    return ShownCells(rows);
  };
  const std::string whole = menuRows();
  for (int round = 0; round < 3; ++round) {
    s.Keys("Down");
    s.Keys("Down");
    std::string now;
    for (int tries = 0; tries < 50 && (now = menuRows()) != whole; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(now, whole) << "round " << round;
  }
  s.Keys("Escape");
  s.Keys("Escape");
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

TEST_F(E2eFrame, DemoLogViewerScrollsWithKeysAndTheWheel) {
  const std::string c = DoorWithLog(ReadFile(SourceDir() + "/demo/log/BBS.LOG"));
  TmuxSession s(c + "/kade", "KADE_DRIVES='C=" + c + "' " + Manager());
  ASSERT_NO_FATAL_FAILURE(OpenLogViewer(s));
  ASSERT_TRUE(s.WaitFor("Piet Bakker on-line")) << s.Screen();
  EXPECT_NE(s.Screen().find("c:\\ra\\log\\bbs.log"), std::string::npos) << "titled with the path\n" << s.Screen();
  EXPECT_EQ(s.Screen().find("Last called on 02-Nov-26"), std::string::npos);  // line 14
  s.Keys("PageDown");
  ASSERT_TRUE(s.WaitFor("Last called on 02-Nov-26")) << s.Screen();
  EXPECT_TRUE(s.WaitGone("Piet Bakker on-line")) << s.Screen();
  s.Keys("C-PageUp");
  ASSERT_TRUE(s.WaitFor("Piet Bakker on-line")) << s.Screen();
  // Four turns of the wheel down over the window (SGR mouse reports), three lines each.
  for (int i = 0; i < 4; ++i) s.Literal("\x1b[<65;40;12M");
  ASSERT_TRUE(s.WaitFor("Last called on 02-Nov-26")) << s.Screen();
  EXPECT_TRUE(s.WaitGone("Piet Bakker on-line")) << s.Screen();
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

// Ctrl-F finds a text far down a log, a line the BBS appends shows by itself at the end,
// and after the log is cut and written anew Ctrl-PgUp shows its new first lines.
TEST_F(E2eFrame, LogViewerFindsTextAndFollowsTheBbs) {
  std::string log;
  for (int i = 0; i < 200000; ++i)
    log += "> NODE " + std::to_string(i % 8 + 1) + " entry " + std::to_string(i) + (i == 150000 ? " Sysop paged" : "") +
           "\r\n";
  const std::string c = DoorWithLog(log);
  const std::string path = c + "/ra/log/BBS.LOG";
  TmuxSession s(c + "/kade", "KADE_DRIVES='C=" + c + "' " + Manager());
  ASSERT_NO_FATAL_FAILURE(OpenLogViewer(s));
  ASSERT_TRUE(s.WaitFor("entry 0 ")) << s.Screen();
  EXPECT_TRUE(s.WaitFor("Ctrl-F Find")) << "the status line names the keys\n" << s.Screen();
  s.Keys("C-f");
  ASSERT_TRUE(s.WaitFor("Find in the log")) << s.Screen();
  s.Literal("SYSOP PAGED");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitFor("entry 150000 Sysop paged")) << s.Screen();
  s.Keys("C-PageDown");
  ASSERT_TRUE(s.WaitFor("entry 199999")) << s.Screen();
  WriteFile(path, log + "> NODE 1 written just now\r\n");
  EXPECT_TRUE(s.WaitFor("written just now", 5000)) << "the new line by itself\n" << s.Screen();
  WriteFile(path, "> NODE 2 after the rotation\r\n");
  ASSERT_TRUE(s.WaitGone("entry 199999", 5000)) << s.Screen();
  s.Keys("C-PageUp");
  EXPECT_TRUE(s.WaitFor("after the rotation")) << s.Screen();
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

}  // namespace
}  // namespace kade::test
