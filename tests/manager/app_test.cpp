// TManagerApp on the headless terminal: the about box first, the menus as tabled, Alt-X,
// right clicks, the sound dialog, the statistics checks, a resource file without an item.
#include "manager/app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/utils.h"
#include "door/config.h"
#include "manager/about.h"
#include "manager/resources.h"
#include "platform/screen/speaker.h"
#include "platform/term/headless.h"
#include "tests/support/test_support.h"
#include "tv/bufstream.h"
#include "tv/msgbox.h"
#include "tv/resfile.h"
#include "tv/strlist.h"

namespace kade {
namespace {

using namespace kade::tv;

std::string BuiltTvr() { return test::BinDir() + "/KADEMGR.TVR"; }

// Writes a copy of the built resource file without some keys.
void WriteTvrWithout(const std::string& path, std::vector<uint16_t> dropped) {
  OpenResources(BuiltTvr());
  TStrListMaker maker;
  for (int k = 1; k < 10000; ++k) {
    if (std::find(dropped.begin(), dropped.end(), k) != dropped.end()) continue;
    std::string t = Str(static_cast<uint16_t>(k));
    if (!t.empty()) maker.Put(static_cast<uint16_t>(k), t);
  }
  CloseResources();
  RegisterStringListType();
  TResourceFile file(std::make_unique<TBufStream>(path, StreamMode::kCreate, 4096), ResourceMode::kBuild);
  file.Put(&maker, "Strings");
  file.Flush();
}

class ManagerAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::Exists(BuiltTvr()));
    dir_.ChangeInto();
    test::WriteFile(dir_.File("KADEMGR.TVR"), test::ReadFile(BuiltTvr()));
    ReadConfig("KADE.CFG");  // creates it with the defaults
    cfgBytes_ = test::ReadFile(dir_.File("KADE.CFG"));
    THeapView::source = [] { return 640LL; };
    screen::SetSpeaker(&speaker_);
  }
  void TearDown() override {
    app_.reset();
    CloseResources();
    screen::SetSpeaker(nullptr);
  }
  TManagerApp& App() {
    if (!app_) app_ = std::make_unique<TManagerApp>(term_);
    return *app_;
  }
  // Runs until Alt-X (added to the end of the script).
  void RunToQuit() {
    term_.Key(AltCode('X'));
    App().Run();
    EXPECT_EQ(App().endState, cmQuit);
  }
  void CloseAbout() {
    App();
    term_.Key(kbEnter);
  }
  // Records the commands that reach the end of TManagerApp::HandleEvent unhandled.
  int Bells(unsigned hz) const {
    int n = 0;
    for (const auto& e : speaker_.events)
      if (e.kind == screen::RecordingSpeaker::Event::kSound && e.value == hz) ++n;
    return n;
  }

  test::TempDir dir_;
  std::string cfgBytes_;
  std::string before_;
  term::HeadlessTerminal term_;
  screen::RecordingSpeaker speaker_;
  std::unique_ptr<TManagerApp> app_;
};

TEST_F(ManagerAppTest, AboutBoxComesFirstAndOnlyOnce) {
  term_.Then([&] {
    EXPECT_NE(term_.Text().find("ZuveRidozod v2.10"), std::string::npos) << term_.Text();
    EXPECT_NE(term_.Row(6).find(Str(1300)), std::string::npos) << "titled, centred: row 6";
    EXPECT_EQ(term_.Row(0).substr(term_.Row(0).size() - 9), " 09:05:07");
  });
  CloseAbout();
  term_.Then([&] { EXPECT_EQ(term_.Text().find("ZuveRidozod"), std::string::npos) << term_.Text(); });
  term_.Pause(3000);
  term_.Then([&] { EXPECT_EQ(term_.Text().find("ZuveRidozod"), std::string::npos); });
  RunToQuit();
  EXPECT_EQ(Bells(1000), 100) << "OK's Beep kind 10";
  EXPECT_EQ(test::ReadFile(dir_.File("KADE.CFG")), cfgBytes_) << "nothing written";
  EXPECT_FALSE(test::Exists(dir_.File("KADEMGR.DSK")));
}

// The whole first screen against a golden text file (tests/data/tv1/first_screen.txt); a
// difference is shown row by row. KADE_UPDATE_GOLDEN=1 writes the file anew.
TEST_F(ManagerAppTest, FirstScreenMatchesTheGoldenFile) {
  term_.Then([&] { test::ExpectGoldenScreen(term_.Text(), "tv1/first_screen.txt"); });
  CloseAbout();
  RunToQuit();
}

TEST_F(ManagerAppTest, MonochromeTerminalGetsMarkersInsteadOfColours) {
  term::HeadlessTerminal mono(80, 25, 0);
  TManagerApp app(mono);
  mono.Then([&] {
    EXPECT_EQ(TProgram::appPalette, apMonochrome);
    EXPECT_NE(mono.Text().find("►  OK   ◄"), std::string::npos) << mono.Text();
    for (int x = 0; x < 80; ++x) {
      uint8_t a = mono.CellAt(x, 0).attr;
      EXPECT_TRUE(a == 0x70 || a == 0x7F || a == 0x07 || a == 0x0F) << std::hex << int(a);
    }
  });
  mono.Key(kbEnter);
  mono.Key(AltCode('X'));
  app.Run();
}

TEST_F(ManagerAppTest, EveryMenuOpensByF10AndByItsAltKey) {
  struct Menu {
    uint16_t titleKey;  // 0: the first menu
    std::vector<uint16_t> items;
  };
  const std::vector<Menu> menus = {
      {0, {1301}},
      {1303, {1304, 1305}},
      {1306, {1320, 1307, 1308, 1309, 1310}},
      {1317, {1318, 1319}},
      {1311, {1312, 1313, 1314, 1315, 1316}},
  };
  auto plain = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '~'), s.end());
    return s;
  };
  CloseAbout();
  for (size_t m = 0; m < menus.size(); ++m) {
    // F10 opens the bar on the title used last (the one before), Right moves on, Down
    // drops the menu.
    term_.Key(kbF10);
    if (m > 0) term_.Key(kbRight);
    term_.Key(kbDown);
    term_.Then([&, m] {
      for (uint16_t key : menus[m].items)
        EXPECT_NE(term_.Text().find(plain(Str(key))), std::string::npos) << "menu " << m << " item " << key << "\n"
                                                                         << term_.Text();
    });
    term_.Key(kbEsc);
    term_.Key(kbEsc);
    char hot = m == 0 ? 0 : HotKey(Str(menus[m].titleKey));
    term_.Key(m == 0 ? kbAltSpace : AltCode(hot));
    term_.Then([&, m] {
      EXPECT_NE(term_.Text().find(plain(Str(menus[m].items.front()))), std::string::npos)
          << "Alt key, menu " << m << "\n"
          << term_.Text();
    });
    term_.Key(kbEsc);
    term_.Key(kbEsc);
  }
  RunToQuit();
}

// A command that arrives at the application and is not handled by it.
class ProbeDialog : public TDialog {
 public:
  explicit ProbeDialog(std::vector<uint16_t>& log, uint16_t command)
      : TDialog(TRect(0, 0, 30, 8), "probe"), log_(log), command_(command) {}
  uint16_t Execute() override {
    log_.push_back(command_);
    return cmCancel;
  }

 private:
  std::vector<uint16_t>& log_;
  uint16_t command_;
};

TEST_F(ManagerAppTest, EachMenuItemSendsItsCommand) {
  // The dialogs of the other modules are stood in for by probes; the frame's own commands
  // show what they do.
  std::vector<uint16_t> ran;
  const std::vector<uint16_t> commands = {cmConfiguration, cmDoorLayout, cmMenuEditor, cmImport, cmArticleLists};
  CloseAbout();  // builds the application
  const std::vector<FrameCommand> saved = ManagerCommands();
  for (uint16_t c : commands)
    FindCommand(ManagerCommands(), c)->run = [this, &ran, c](uint16_t helpCtx) {
      App().RunDialog(new ProbeDialog(ran, c), helpCtx);
    };
  // Menu and item position (Down presses after opening; separators are skipped).
  struct Pick {
    int menu, item;
  };
  const uint16_t titles[] = {0, 1303, 1306, 1317, 1311};
  auto pick = [&](Pick p) {
    term_.Key(AltCode(HotKey(Str(titles[p.menu]))));
    for (int k = 0; k < p.item; ++k) term_.Key(kbDown);
    term_.Key(kbEnter);
  };
  for (Pick p : {Pick{1, 0}, Pick{2, 0}, Pick{2, 1}, Pick{3, 0}, Pick{3, 1}}) pick(p);
  pick({1, 1});  // the log viewer: the configured log file is not there
  term_.Then([&] { EXPECT_NE(term_.Text().find(Str(2).substr(0, 20)), std::string::npos) << term_.Text(); });
  term_.Key(kbEnter);
  pick({4, 3});  // save desktop
  term_.Then([&] { EXPECT_TRUE(test::Exists(dir_.File("KADEMGR.DSK"))); });
  for (int item : {0, 1}) {  // mouse and colour dialogs
    pick({4, item});
    term_.Then([&, item] {
      EXPECT_NE(term_.Text().find("╔"), std::string::npos) << "dialog " << item << "\n" << term_.Text();
    });
    term_.Key(kbEsc);
    term_.Then([&] { EXPECT_EQ(term_.Text().find("╔"), std::string::npos) << term_.Text(); });
  }
  RunToQuit();
  EXPECT_EQ(ran, commands);
  ManagerCommands() = saved;
}

TEST_F(ManagerAppTest, AltXQuitsFromTheMenuItemToo) {
  CloseAbout();
  term_.Key(AltCode(HotKey(Str(1306))));
  term_.Key(kbEnd);
  term_.Key(kbEnter);
  App().Run();
  EXPECT_EQ(App().endState, cmQuit);
}

TEST_F(ManagerAppTest, RightClicksDoNothing) {
  CloseAbout();
  term_.Then([&] { before_ = term_.Text(); });
  term_.Click(3, 0, 2);    // on a menu title
  term_.Click(2, 24, 2);   // on "Alt-X Exit"
  term_.Click(40, 10, 2);  // on the desktop
  term_.Then([&] { EXPECT_EQ(term_.Text(), before_); });
  term_.Click(2, 24, 0);  // the left button quits there
  App().Run();
  EXPECT_EQ(App().endState, cmQuit);
}

TEST_F(ManagerAppTest, MouseClickOnMenuTitleOpensIt) {
  CloseAbout();
  const std::string door = Str(1306);
  term_.Then([&] {
    size_t x = term_.Row(0).find("Door");
    ASSERT_NE(x, std::string::npos);
  });
  // "  ≡  Configuration  Door": the door title starts at column 19.
  term_.Click(20, 0);
  term_.Then([&] { EXPECT_NE(term_.Text().find("Menu editor"), std::string::npos) << term_.Text(); });
  term_.Key(kbEsc);
  term_.Key(kbEsc);
  RunToQuit();
}

TEST_F(ManagerAppTest, SoundDialogCancelStillChangesTheSetting) {
  CloseAbout();
  term_.Key(AltCode(HotKey(Str(1311))));
  term_.Key('s', 's');  // Sound...
  term_.Then([&] {
    EXPECT_NE(term_.Text().find("Sound on"), std::string::npos) << term_.Text();
    EXPECT_NE(term_.Text().find("at the end of dialogs"), std::string::npos);
    speaker_.events.clear();
  });
  term_.Key(kbDown);  // to "off"
  term_.Key(kbEsc);   // cancelled
  RunToQuit();
  EXPECT_EQ(SoundOn, 0);
  EXPECT_TRUE(speaker_.events.empty()) << "the cancel beep already obeys the new setting";
}

TEST_F(ManagerAppTest, SoundDialogOkTurnsSoundBackOn) {
  CloseAbout();
  App();
  SoundOn = 0;
  term_.Key(AltCode(HotKey(Str(1311))));
  term_.Key('s', 's');
  term_.Then([&] { speaker_.events.clear(); });
  term_.Key(kbUp);  // to "on"
  term_.Key(kbEnter);
  RunToQuit();
  EXPECT_EQ(SoundOn, 1);
  EXPECT_EQ(Bells(1000), 100);
}

TEST_F(ManagerAppTest, StatisticsChecksInOrder) {
  struct Case {
    bool ctl, cfg, msgbase;
    uint16_t message;
  };
  // With all three files the viewer reads the (empty) message base: its board holds no
  // report, which the viewer says.
  const Case cases[] = {
      {false, true, true, 3}, {true, false, true, 1}, {true, true, false, 1501}, {true, true, true, 1502}};
  for (const Case& c : cases) {
    test::TempDir d;
    d.ChangeInto();
    test::WriteFile(d.File("KADEMGR.TVR"), test::ReadFile(BuiltTvr()));
    if (c.ctl) test::WriteFile(d.File("KADE.CTL"), std::string(2831, '\0'));
    if (c.cfg) test::WriteFile(d.File("KADE.CFG"), cfgBytes_);
    if (c.msgbase) {
      test::WriteFile(d.File("MSGTXT.BBS"), "");
    }
    TheConfig().messageBasePath = d.path() + "/";
    term::HeadlessTerminal t;
    TManagerApp app(t);
    t.Key(kbEnter);  // the about box
    t.Then([&] {
      TEvent e;
      e.what = evCommand;
      e.message.command = cmStatistics;
      app.PutEvent(e);
    });
    t.Pause(1);
    const std::string shown = c.message == 1502 ? "Board 0 of the message" : Str(c.message).substr(0, 20);
    t.Then([&, shown] { EXPECT_NE(t.Text().find(shown), std::string::npos) << t.Text(); });
    t.Key(kbEnter);
    t.Key(AltCode('X'));
    app.Run();
    dir_.ChangeInto();
  }
}

TEST_F(ManagerAppTest, MissingItem1305DropsItFromTheConfigurationMenu) {
  WriteTvrWithout(dir_.File("KADEMGR.TVR"), {1305});
  CloseAbout();
  term_.Key(AltCode(HotKey(Str(1303))));
  term_.Then([&] {
    EXPECT_NE(term_.Text().find("Door configuration"), std::string::npos) << term_.Text();
    EXPECT_EQ(term_.Text().find("View BBS log"), std::string::npos) << term_.Text();
  });
  term_.Key(kbEsc);
  term_.Key(kbEsc);
  RunToQuit();
}

}  // namespace
}  // namespace kade
