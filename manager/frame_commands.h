// The manager's frame commands that are not dialogs of their own module: the colour and
// mouse dialogs of the framework, run on the frame's writable palette, each ending with its
// signal. The command table (manager/app.cpp) runs them.
#pragma once

#include <cstdint>

namespace kade {

// The help file of the manager, looked for in the current directory, then beside the
// program.
inline constexpr const char* kHelpFileName = "KADEHLP.HLP";

// cmColors: the colour dialog on a copy of the current palette, kept with OK.
void RunColors(uint16_t helpCtx);
// cmMouse: the mouse dialog.
void RunMouse(uint16_t helpCtx);

// The stream types the desktop file needs (the log viewer's).
void RegisterFrameTypes();

}  // namespace kade
