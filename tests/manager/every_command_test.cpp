// Every command of the real manager's menus and status line does something a sysop can
// see: it opens a dialog, a window or a message box (or, for the window commands, acts on
// the window in front; Save desktop writes its file; DOS shell runs the shell; Alt-X ends
// the program). The items are taken from the menu bar and the status line themselves, so
// an item added later without a check fails here, and a silent item is a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "door/config.h"
#include "manager/app_commands.h"
#include "manager/logviewer.h"
#include "tests/manager/frame_test_support.h"
#include "tv/helpview.h"
#include "tv/menus.h"

namespace kade::test {
namespace {

namespace fs = std::filesystem;
using namespace kade::tv;

// What is in front on the desktop: the top window, if any.
TWindow* FrontWindow() {
  const auto& views = TProgram::deskTop->Views();
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    if (auto* w = dynamic_cast<TWindow*>(*it)) return w;
  return nullptr;
}

class EveryCommandTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The demo's door: its texts, a message base with reports, KADE.CTL.
    for (const char* name : {"DBF001.TXT", "DBF002.TXT", "LOGO_LST.TXT"})
      WriteFile(dir.File(name), ReadFile(SourceDir() + "/demo/door/" + name));
    fs::create_directory(dir.File("msgbase"));
    const std::string command = BinDir() + "/mkmsgbase '" + dir.File("msgbase") + "' '" + dir.path() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ReadConfig("KADE.CFG");
    TheConfig().messageBasePath = dir.File("msgbase") + "/";
    TheConfig().logFile = dir.File("BBS.LOG");
    const char* comspec = std::getenv("COMSPEC");
    if (comspec) savedComspec_ = comspec;
    hadComspec_ = comspec != nullptr;
    setenv("COMSPEC", "/bin/true", 1);
  }
  void TearDown() override {
    FrameTest::TearDown();
    if (hadComspec_) setenv("COMSPEC", savedComspec_.c_str(), 1);
    else unsetenv("COMSPEC");
  }
  int LogWindows() { return static_cast<int>(FrameTest::LogWindows().size()); }

  std::string savedComspec_;
  bool hadComspec_ = false;
};

TEST_F(EveryCommandTest, EveryMenuAndStatusLineCommandOpensSomething) {
  App();
  // The menu items in the order of the bar, each with the keys that choose it.
  struct Item {
    uint16_t command;
    std::vector<uint16_t> keys;
  };
  std::vector<Item> items;
  const auto& titles = TProgram::menuBar->menu->items;
  for (size_t t = 0; t < titles.size(); ++t) {
    ASSERT_TRUE(titles[t].subMenu) << "title " << t;
    const uint16_t open = t == 0 ? kbAltSpace : AltCode(HotKey(titles[t].name));
    int downs = 0;
    for (const TMenuItem& item : titles[t].subMenu->items) {
      if (item.separator) continue;
      Item pick{item.command, {open}};
      for (int k = 0; k < downs; ++k) pick.keys.push_back(kbDown);
      pick.keys.push_back(kbEnter);
      items.push_back(pick);
      ++downs;
    }
  }
  std::set<uint16_t> checked;
  auto choose = [&](const Item& item) {
    for (uint16_t key : item.keys) term.Key(key);
    checked.insert(item.command);
  };
  // A modal dialog or message box is up in front of everything: Esc closes it again.
  auto expectDialog = [&](uint16_t command) {
    term.Then([&, command] {
      EXPECT_NE(dynamic_cast<TDialog*>(FrontWindow()), nullptr) << "command " << command << " opened nothing\n"
                                                                << term.Text();
    });
    term.Key(kbEsc);
    term.Then([&, command] { EXPECT_EQ(dynamic_cast<TDialog*>(FrontWindow()), nullptr) << "command " << command; });
  };
  auto find = [&](uint16_t command) {
    for (const Item& i : items)
      if (i.command == command) return i;
    ADD_FAILURE() << "no menu item for command " << command;
    return Item{};
  };

  // The log viewer first: it stays open for the desktop and window commands.
  choose(find(cmViewLog));
  term.Then([&] { EXPECT_EQ(LogWindows(), 1) << term.Text(); });
  for (const Item& item : items) {
    switch (item.command) {
      case cmViewLog:
      case cmQuit:
        break;  // opened above; Alt-X comes last
      case cmDosShell:
        choose(item);
        term.Then([&] { EXPECT_EQ(term.suspends(), 1) << "the shell ran"; });
        break;
      case cmSaveDesktop:
        choose(item);
        term.Then([&] { EXPECT_TRUE(Exists(dir.File("KADEMGR.DSK"))); });
        break;
      case cmRetrieveDesktop:
        // The saved desktop holds the log viewer: retrieving brings it back.
        term.Key(kbAltF3);
        term.Then([&] { ASSERT_EQ(LogWindows(), 0); });
        choose(item);
        term.Then([&] { EXPECT_EQ(LogWindows(), 1) << term.Text(); });
        break;
      default:
        choose(item);
        expectDialog(item.command);
        break;
    }
  }

  // The status line's keys, with the log viewer in front.
  std::set<uint16_t> statusChecked;
  TWindow* log = nullptr;
  TRect logBounds;
  term.Then([&] {
    log = FrontWindow();
    ASSERT_NE(dynamic_cast<TLogWindow*>(log), nullptr);
    logBounds = log->GetBounds();
  });
  std::vector<TStatusItem> status;
  for (const TStatusDef& def : TProgram::statusLine->defs)
    status.insert(status.end(), def.items.begin(), def.items.end());
  ASSERT_FALSE(status.empty());
  for (const TStatusItem& s : status) {
    if (statusChecked.count(s.command)) continue;
    switch (s.command) {
      case cmQuit:
        break;
      case cmHelp:
        term.Key(s.keyCode);
        term.Then([&] { EXPECT_NE(dynamic_cast<THelpWindow*>(FrontWindow()), nullptr) << term.Text(); });
        term.Key(kbEsc);
        break;
      case cmZoom:
        term.Key(s.keyCode);
        term.Then([&] { EXPECT_NE(FrontWindow()->GetBounds(), logBounds) << "zoomed"; });
        term.Key(s.keyCode);
        term.Then([&] { EXPECT_EQ(FrontWindow()->GetBounds(), logBounds) << "back"; });
        break;
      case cmResize:
        term.Key(s.keyCode);
        term.Then([&] { EXPECT_TRUE(FrontWindow()->state & sfDragging) << "moving and sizing"; });
        term.Key(kbEnter);
        term.Then([&] { EXPECT_FALSE(FrontWindow()->state & sfDragging); });
        break;
      case cmMenu:
        term.Key(s.keyCode);
        term.Then([&] {
          EXPECT_TRUE(TProgram::menuActive) << "the menu bar is open\n" << term.Text();
          EXPECT_GE(TProgram::menuBar->current, 0);
        });
        term.Key(kbEsc);
        term.Then([&] { EXPECT_FALSE(TProgram::menuActive); });
        break;
      case cmLogFind:
      case cmLogFindNext:
      case cmLogFindPrevious:
        // With no text looked for yet, each of them asks for one.
        term.Then([&] { TLogViewer::findText.clear(); });
        term.Key(s.keyCode);
        term.Then([&] { EXPECT_TRUE(term.Shows(Str(res::LogFindTitle))) << "the find dialog\n" << term.Text(); });
        term.Key(kbEsc);
        break;
      case cmClose:
        break;  // below, after the others used the window
      case cmNext:
      case cmPrev:
        term.Key(s.keyCode);  // one window: it stays in front
        term.Then([&] { EXPECT_NE(dynamic_cast<TLogWindow*>(FrontWindow()), nullptr); });
        break;
      default:
        ADD_FAILURE() << "no check for the status key of command " << s.command;
        break;
    }
    statusChecked.insert(s.command);
  }
  if (statusChecked.count(cmClose)) {
    term.Key(kbAltF3);
    term.Then([&] { EXPECT_EQ(LogWindows(), 0) << "Alt-F3 closed the log viewer"; });
  }
  // Alt-X, from the status line and the menu alike, ends the program.
  choose(find(cmQuit));
  App().Run();
  EXPECT_EQ(App().endState, cmQuit);
  EXPECT_EQ(term.Remaining(), 0u) << "every step of the script was used";
  EXPECT_TRUE(statusChecked.count(cmQuit) && statusChecked.count(cmHelp));

  // Every command of the menus was chosen.
  for (const Item& item : items) EXPECT_TRUE(checked.count(item.command)) << item.command;
  EXPECT_EQ(checked.size(), 15u) << "the manager's fifteen menu items";
}

}  // namespace
}  // namespace kade::test
