// Both programs ignore every mouse button but the left one: a press with any other button
// (or with the left one together with another) is dropped, and so are the moves while it
// is held and its release, so that nothing sees half a click.
#pragma once

#include "tv/views.h"

namespace kade::tv {

class TLeftButtonOnly {
 public:
  // Turns an event of such a press into no event (for TProgram::FilterEvent).
  void Filter(TEvent& event);

 private:
  bool ignoring_ = false;
};

}  // namespace kade::tv
