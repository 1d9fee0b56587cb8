// A manager on the headless terminal for the tests of the frame's commands (log viewer,
// desktop file, colours, help): a door directory with KADEMGR.TVR, KADE.CFG and a log file,
// the about box closed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "door/config.h"
#include "manager/app.h"
#include "manager/frame_commands.h"
#include "manager/logviewer.h"
#include "manager/resources.h"
#include "platform/screen/speaker.h"
#include "platform/term/headless.h"
#include "tests/support/test_support.h"
#include "tv/msgbox.h"

namespace kade::test {

using FrameApp = TManagerApp;

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.ChangeInto();
    WriteFile(dir.File("KADEMGR.TVR"), ReadFile(BinDir() + "/KADEMGR.TVR"));
    ReadConfig("KADE.CFG");
    TheConfig().logFile = dir.File("BBS.LOG");
    WriteFile(dir.File("BBS.LOG"),
              "first line\r\n\r\nthird line, the widest of all of them by far, wider than the window\r\n");
    tv::THeapView::source = [] { return 640LL; };
  }
  void TearDown() override {
    app.reset();
    CloseResources();
  }
  FrameApp& App() {
    if (!app) {
      app = std::make_unique<FrameApp>(term);
      term.Key(tv::kbEnter);  // the about box
    }
    return *app;
  }
  void Command(uint16_t command) {
    App();
    term.Then([this, command] {
      tv::TEvent e;
      e.what = tv::evCommand;
      e.message.command = command;
      App().PutEvent(e);
    });
    term.Pause(1);
  }
  void RunToQuit() {
    App();
    term.Key(tv::AltCode('X'));
    App().Run();
  }
  // The log windows on the desktop, front first.
  std::vector<TLogWindow*> LogWindows() {
    std::vector<TLogWindow*> out;
    const auto& views = tv::TProgram::deskTop->Views();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
      if (auto* w = dynamic_cast<TLogWindow*>(*it)) out.push_back(w);
    return out;
  }
  // Beeps of one frequency on a recording speaker (the OK beep sounds 1000 Hz, the cancel
  // beep 440 Hz): runs of that frequency, each ended by anything else.
  static int Beeps(const screen::RecordingSpeaker& speaker, unsigned hz) {
    int n = 0;
    bool in = false;
    for (const auto& e : speaker.events) {
      const bool sound = e.kind == screen::RecordingSpeaker::Event::kSound && e.value == hz;
      if (sound && !in) ++n;
      in = sound;
    }
    return n;
  }
  // The first 20 characters of a resource string, which a message box shows on one line.
  bool ShowsString(uint16_t key) { return term.Shows(Str(key).substr(0, 20)); }

  TempDir dir;
  term::HeadlessTerminal term;
  std::unique_ptr<FrameApp> app;
};

}  // namespace kade::test
