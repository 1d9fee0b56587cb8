// The door layout dialog (cmDoorLayout) and its three sub-dialogs: the items of the door's
// entry screen (group A), of its article screen (group B), and the layout text.
//
// Building the dialog loads KADE.CTL into TheControl() (LoadControlFile: created or
// converted when needed; a file that cannot be read is a run-time error and is never
// replaced). The sub-dialogs change TheControl() in memory when confirmed; OK of the main
// dialog saves it (SaveControlFile), every byte the dialogs do not edit carried as it was
// loaded; cancel writes nothing, and the next opening loads the file again.
//
// Numbers are shown as plain decimal text; one that does not fit its 2-character line (a
// position of 300 in the file) shows empty rather than cut, so that it cannot pass as
// another number. Range validators keep every line to its range (columns 1-80, rows 1-24,
// foreground 0-15, background 0-7) before a sub-dialog can be confirmed.
#pragma once

#include <cstdint>

#include "door/controlfile.h"
#include "resources/kadehlp_contexts.h"
#include "tv/dialogs.h"

namespace kade {

inline constexpr uint16_t cmLayoutB = 1020, cmLayoutA = 1021, cmLayoutDefaults = 1022, cmLayoutText = 1023;

// The items, positions and ranges the sub-dialogs edit are those of door/controlfile.h
// (kLayoutItemsA and the rest).

inline constexpr std::size_t kLayoutTextShown = 30;  // of the 60 characters of LayoutText

// (2, 5, 78, 17): check boxes for items 1 to 7 (texts 6101, 6102, 6103, 6105, 6104, 6106,
// 6107), their columns and rows, the foreground and background values.
class TLayoutGroupADialog : public tv::TDialog {
 public:
  TLayoutGroupADialog();
};

// (1, 2, 79, 19): check boxes for items 1 to 9 (6201 to 6209), their columns and rows,
// the positions 21 and 22, the two values.
class TLayoutGroupBDialog : public tv::TDialog {
 public:
  TLayoutGroupBDialog();
};

// (20, 8, 60, 16): the layout text, at most 30 characters.
class TLayoutTextDialog : public tv::TDialog {
 public:
  TLayoutTextDialog();
};

// Run modally on the desktop, filled from `record`; on OK the values are stored in it.
// Each ends with its Beep. True when confirmed.
bool RunLayoutGroupA(ControlRecord& record);
bool RunLayoutGroupB(ControlRecord& record);
bool RunLayoutText(ControlRecord& record);

// (10, 2, 65, 16), centred, help context 7: buttons for group B, group A, the layout text,
// the defaults, and Ok. Loads KADE.CTL when built; holds the busy flag of cmDoorLayout
// while it exists.
class TLayoutDialog : public tv::TDialog {
 public:
  TLayoutDialog();
  ~TLayoutDialog() override;
  void HandleEvent(tv::TEvent& event) override;
  static constexpr uint16_t kStreamType = 6041;
};

}  // namespace kade
