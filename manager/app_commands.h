// The commands of the manager and the program-wide switches of its application frame.
#pragma once

#include <cstdint>

namespace kade {

inline constexpr uint16_t cmAbout = 1000, cmSound = 1001, cmColors = 1002, cmMouse = 1003, cmSaveDesktop = 1005,
                          cmRetrieveDesktop = 1006, cmViewLog = 1008, cmMenuEditor = 1009, cmStatistics = 1011,
                          cmImport = 1014, cmArticleLists = 1015, cmDoorLayout = 1016, cmConfiguration = 1017;

// F1 may open the help window; the database list and import dialogs clear it while they
// exist.
extern uint8_t HelpAllowed;
// The first event of the event loop shows the about box.
extern uint8_t ShowAboutAtStart;
// Set while the help window is open.
extern uint8_t HelpInUse;

// The busy flag of a command that has one (cmViewLog, cmMenuEditor, cmStatistics,
// cmImport, cmArticleLists, cmDoorLayout, cmConfiguration): set by the command's window or
// dialog while it exists; the command is ignored while it is set. Other commands have no
// flag: IsBusy is false and SetBusy does nothing.
bool IsBusy(uint16_t command);
void SetBusy(uint16_t command, bool busy);
void ClearBusyFlags();

}  // namespace kade
