// The commands of the manager's frame that the colour, mouse, log viewer and desktop
// modules carry out, and the help key. TManagerApp hands them over:
//
//   GetEvent, after the framework's:   HandleHelpRequest(event);
//   HandleEvent, in the dispatch:      if (HandleFrameCommand(command)) ClearEvent(event);
#pragma once

#include <cstdint>

#include "tv/views.h"

namespace kade {

inline constexpr uint16_t hcColorDialog = 24;
inline constexpr uint16_t hcMouseDialog = 23;

// The help file of the manager and where it is looked for besides the current directory.
inline constexpr const char* kHelpFileName = "KADEHLP.HLP";

// cmColors, cmMouse, cmViewLog, cmSaveDesktop and cmRetrieveDesktop; true when command
// was one of them (it has been carried out then).
bool HandleFrameCommand(uint16_t command);

// F1: a cmHelp command event, when help is allowed and not already open, shows the help
// window for the application's current help context and clears the event; a missing or
// broken help file shows resource string 2. Other events pass unchanged.
void HandleHelpRequest(tv::TEvent& event);

// The stream types the desktop file needs (the log viewer's).
void RegisterFrameTypes();

}  // namespace kade
