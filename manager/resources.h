// The manager's texts: the string list of the resource file KADEMGR.TVR.
//
// Every menu, status-line, dialog and message text of the manager, and the texts the list
// job writes into KADELST.TXT, are fetched by a 16-bit key from the string list stored
// under the name "Strings" in KADEMGR.TVR. The file is opened once at start-up through
// TResourceStream (read-only, 4096-byte buffer) and stays open until CloseResources, since
// the list reads each text from the file when it is asked for. A damaged file stops the
// program through the stream's error routine (see tv/resfile.h): the screen is
// shut down, "Error in stream: Code = <status> Info = <info>" is written and the program
// halts with exit code 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/kademgr_strings.h"

namespace kade {

// The resource file's name; it is opened in the current directory.
inline constexpr const char* kResourceFileName = "KADEMGR.TVR";

// Opens the resource file `path` and loads its string list. Does nothing when the
// resources are already open. A file that fails as a stream (missing, truncated, wrong
// signature) stops the program with the stream error line and exit code 1; a resource
// file without a "Strings" list stops it with StopWithoutStringList.
void OpenResources(const std::string& path = kResourceFileName);

// Closes the string list, the resource file and its stream (the application's destructor,
// after the framework's shutdown). Safe to call when not open; a program that ends without
// it leaves the file to the system.
void CloseResources();

bool ResourcesOpen();

// The text of resource string `key` (CP437 bytes); the empty text when the key is not in
// the list or the resources are not open. Reading the text may stop the program through
// the stream's error routine when the file has become unreadable.
std::string Str(uint16_t key);

// The lines written when the resource file holds no string list, and the exit code the
// program ends with afterwards.
inline constexpr std::string_view kNoStringListLines[] = {
    "KADEMGR.TVR holds no string list !!!",
    "",
    "Please install the KADEMGR.TVR that came with this version !!!",
};
inline constexpr int kNoStringListExitCode = 1;

}  // namespace kade
