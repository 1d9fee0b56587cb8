// The door-folder check (kademgr check), its door part: reads every file of the door in the current
// folder and tells what is wrong with it, the way a compiler tells: one finding per line,
// "FILE[:LINE]: what is wrong and what to do". It writes, locks and creates nothing: files
// are opened for reading only, locks are looked at but never taken, and a missing file is
// told, never made.
//
// What it reads, each through the module that owns the format:
//  - KADE.CFG (door/config.h): its value lines, the numbers in range; the five paths as the
//    paths dialog checks them (door/config_paths.h), through KADE_DRIVES;
//  - KADE.CTL (door/controlfile.h): its size, the scrambling key, the layout in the layout
//    dialog's ranges, the menu tree as the menu editor checks it (door/menutree.h);
//  - the Hudson message base of KADE.CFG (door/msgbase.h): the five files and their
//    sizes, the index against the headers, the firm's board;
//  - KADEMGR.TVR and the BBS log file: present and readable.
//
// The article tables and the import texts are checked by articles/folder_check.h, beside
// this; kademgr check tells both.
//
// A problem loses, changes or hides data, or stops the door or the tools; a note is
// something the rules handle on purpose that a sysop may not expect. A folder without
// KADE.CFG is no door folder: that is the one finding.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kade {

// The manager's resource strings by key.
using CheckTexts = std::function<std::string(uint16_t key)>;

struct CheckFinding {
  std::string file;   // as the folder names it (DBF001.TXT), or the path of a file elsewhere
  uint32_t line = 0;  // 1-based; 0 for the file as a whole
  bool note = false;
  std::string text;  // what is wrong and what to do, CP437, without a full stop
};
using CheckFindings = std::vector<CheckFinding>;

// Checks the door's own files in the current folder (no article tables; a folder without
// KADE.CFG gets the one finding, and `doorFolder` false). `texts` gives the manager's resource
// strings for the menu editor's messages; `stringsLoaded` tells whether KADEMGR.TVR gave
// them (without, the messages name the rule by its number).
CheckFindings CheckDoorFolder(const CheckTexts& texts, bool stringsLoaded, bool& doorFolder);

bool HasProblem(const CheckFindings& findings);

// The findings as one JSON document: {"folder": ..., "sound": true|false, "problems": N,
// "notes": N, "findings": [{"file", "line", "kind": "problem"|"note", "text"}, ...]}. The folder
// and the texts are CP437 (the folder as CurrentFolderText gives it).
std::string CheckJson(const CheckFindings& findings, std::string_view folder);

}  // namespace kade
