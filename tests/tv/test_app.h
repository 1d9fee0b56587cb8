// A small application for the framework's screen tests: a File menu with Exit and a status
// line with Alt-X, so golden screens show both bars instead of what the screen held before.
#pragma once

#include "platform/term/terminal.h"
#include "tv/app.h"
#include "tv/menus.h"

namespace kade::test {

class BarsApp : public tv::TApplication {
 public:
  explicit BarsApp(term::Terminal& t) : tv::TApplication(t) { Init(); }
  tv::TMenuBar* InitMenuBar(tv::TRect r) override {
    r.b.y = r.a.y + 1;
    return new tv::TMenuBar(
        r, tv::NewMenu({tv::SubMenu("~F~ile", 0, {tv::MenuItem("E~x~it", tv::cmQuit, tv::AltCode('X'), 0, "Alt-X")})}));
  }
  tv::TStatusLine* InitStatusLine(tv::TRect r) override {
    r.a.y = r.b.y - 1;
    return new tv::TStatusLine(r, {{0, 0xFFFF, {{"~Alt-X~ Exit", tv::AltCode('X'), tv::cmQuit}}}});
  }
};

}  // namespace kade::test
