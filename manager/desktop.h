// The desktop file KADEMGR.DSK: the open windows (log viewers), the palette, the colour
// dialog's indexes and the input histories, saved and retrieved on the sysop's command.
// The layout is in docs/formats/dsk.md.
#pragma once

#include <string>
#include <string_view>

namespace kade {

inline constexpr std::string_view kDesktopFileName = "KADEMGR.DSK";
// The 21 characters the file starts with, without a length byte.
inline constexpr std::string_view kDesktopSignature = "Zuveridozod Desktop F";

// cmSaveDesktop: writes the file aside and renames it into place, so a failed save leaves
// the previous file as it was; a failure shows resource string 7.
void SaveDesktop(std::string_view fileName = kDesktopFileName);

// cmRetrieveDesktop: resource string 4 when the file cannot be opened, 6 when it does not
// start with the signature, and nothing changes then. Otherwise, when every window on the
// desktop agrees to close, they are closed and the stored windows take their place (in
// front of the background, in their stored order; a log viewer whose file no longer opens
// is dropped), the stored palette replaces the application's and everything is redrawn,
// then the colour indexes and the histories are read. Broken data after the signature
// shows resource string 5 and leaves what was loaded so far.
void RetrieveDesktop(std::string_view fileName = kDesktopFileName);

}  // namespace kade
