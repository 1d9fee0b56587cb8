// The checks of the five paths of the door configuration (the BBS, TXT, message-base and
// netmail directories and the BBS log file), as the paths dialog runs them on OK.
//
// The paths are the door's DOS paths ("c:\ra\msgbase\"); every check goes through
// kade::dos, so KADE_DRIVES decides where a drive letter lives, names match case-blind and
// a drive that the setting does not map is refused with its own verdict. The door reads
// these paths as DOS paths, so only DOS name characters pass (ValidPathChars): a slash,
// and with it a host path ("/srv/bbs/ra/bin" or "c:/ra/bin/"), is refused.
// Nothing here draws on the screen.
#pragma once

#include <string>
#include <string_view>

namespace kade {

enum class PathVerdict {
  kAccepted,
  kRefused,        // bad characters, no such directory, no file in it, ... (resource string 8)
  kUnmappedDrive,  // the path names a drive letter that KADE_DRIVES does not map
};

// A directory of the configuration. `text` is cleaned in place: blanks removed at both
// ends and, unless it is empty or already ends with a separator, a separator appended (a
// backslash; a slash for a host path that starts with one). Accepted are the empty text
// and a directory in which a search for "*.*" finds at least one file. A text that would
// grow beyond `maxLength` with its separator is refused and left without it.
PathVerdict CheckDirectoryPath(std::string& text, std::size_t maxLength);

// The BBS log file. `text` is trimmed in place. Accepted are the empty text and a file
// that can be opened for reading. When no file or folder of that name exists and the name
// does not end with a separator, the file is created empty (and left there: the BBS
// writes to it); an existing file that cannot be read is refused and never touched.
// With kNone (a check that must change nothing) a missing file is refused instead.
enum class LogFileCreation { kCreate, kNone };
PathVerdict CheckLogFilePath(std::string& text, LogFileCreation creation = LogFileCreation::kCreate);

}  // namespace kade
