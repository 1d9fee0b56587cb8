// A control record with a menu tree that passes the menu editor's checks, for the tests of
// the tree rules and of the editor.
#pragma once

#include "door/controlfile.h"

namespace kade::test {

// The main menu "MAIN" with the screen NEWS (key N) and a call of submenu 2 (entry 4, key
// 2); submenu 2 (menu 3) "SUB2" with the screen PRICES (key R). Every other key is a
// space, every other text empty; the bytes behind the texts' lengths and everything outside
// the menus stay as `r` holds them.
inline ControlRecord GoodTree(ControlRecord r = ControlRecord()) {
  for (int m = 1; m <= kControlMenus; ++m) {
    r.SetMenuName(m, "");
    for (int e = 1; e <= kControlMenuEntries; ++e) {
      r.SetScreenName(m, e, "");
      r.SetEntryKey(m, e, ' ');
    }
  }
  r.SetMenuName(1, "MAIN");
  r.SetScreenName(1, 1, "NEWS");
  r.SetEntryKey(1, 1, 'N');
  r.SetScreenName(1, 4, "*2*");
  r.SetEntryKey(1, 4, '2');
  r.SetMenuName(3, "SUB2");
  r.SetScreenName(3, 1, "PRICES");
  r.SetEntryKey(3, 1, 'R');
  return r;
}

}  // namespace kade::test
