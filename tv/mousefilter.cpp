/*
 * Swallows mouse events from a refused press until a release reports no button held, keeping one
 * flag between calls.
 */
#include "tv/mousefilter.h"

namespace kade::tv {

void TLeftButtonOnly::Filter(TEvent& event) {
  if (ignoring_ && (event.what & evMouse)) {
    if (event.what == evMouseUp && event.mouse.buttons == 0) ignoring_ = false;
    event.what = evNothing;
    return;
  }
  if (event.what == evMouseDown && event.mouse.buttons != mbLeftButton) {
    ignoring_ = true;
    event.what = evNothing;
  }
}

}  // namespace kade::tv
