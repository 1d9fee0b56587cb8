// The door configuration dialog (cmConfiguration) and its two sub-dialogs, the BBS type
// and the five paths.
//
// The main dialog edits the download command, the two board numbers and the fax switch of
// TheConfig(); OK writes KADE.CFG (WriteConfig) with everything the sub-dialogs stored.
// The sub-dialogs change TheConfig() in memory as soon as they are confirmed, so the rest
// of the manager (the log viewer, the statistics) sees the new values at once; KADE.CFG
// receives them only through OK of the main dialog.
//
// Every dialog ends with Beep kind 10 after OK and kind 11 after cancel. A refused path
// gets the focus, an error box (resource string 8, or 6618 for a drive that KADE_DRIVES
// does not map) and the 220 Hz tone, and its dialog stays open.
#pragma once

#include <cstdint>

#include "door/config.h"
#include "resources/kadehlp_contexts.h"
#include "tv/dialogs.h"
#include "tv/inputline.h"

namespace kade {

inline constexpr uint16_t cmBbsType = 1018, cmPaths = 1019;

// The four directories of the paths dialog: on every command but cancel (and the plain
// validity query) the text is trimmed, given its closing backslash and checked against the
// disk (CheckDirectoryPath); the cleaned text is written back either way.
class TDirInputLine : public tv::TInputLine {
 public:
  explicit TDirInputLine(const tv::TRect& bounds);
  bool Valid(uint16_t command) override;
};

// The BBS log file: trimmed, then it must open for reading or, when no file of that name
// exists, it is created empty (CheckLogFilePath).
class TFileInputLine : public tv::TInputLine {
 public:
  explicit TFileInputLine(const tv::TRect& bounds);
  bool Valid(uint16_t command) override;
};

// (21, 5, 59, 17), not centred: the four BBS types as radio buttons. Data: the BBS type
// minus 1.
class TBbsTypeDialog : public tv::TDialog {
 public:
  TBbsTypeDialog();
};

// (10, 1, 70, 21), not centred: the BBS, TXT, message-base and netmail paths and the log
// file, each at most 80 characters, in that order.
class TPathsDialog : public tv::TDialog {
 public:
  TPathsDialog();
};

// Run modally on the desktop, filled from `config`; on OK the choice is stored in
// `config` at once. Both end with their Beep. True when confirmed.
bool RunBbsTypeDialog(ConfigRecord& config);
bool RunPathsDialog(ConfigRecord& config);

// (10, 2, 70, 21), centred, help context 10: the BBS type and paths buttons, the download
// command (40), the firm-area and BBS-area boards (3 characters each), fax yes or no, Ok.
// Filled from TheConfig() when built; holds the busy flag of cmConfiguration while it
// exists.
class TConfigDialog : public tv::TDialog {
 public:
  TConfigDialog();
  ~TConfigDialog() override;
  void HandleEvent(tv::TEvent& event) override;
  static constexpr uint16_t kStreamType = 6043;
};

}  // namespace kade
