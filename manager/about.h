// The about box (first thing on the screen, and the cmAbout command) and the sound dialog.
#pragma once

#include "tv/dialogs.h"

namespace kade {

// A 60 x 13 dialog centred on the desktop: title resource string 1300, the program's name
// centred, an "O~K~" default button. OK sounds Beep kind 10 and cancel kind 11 before the
// dialog closes. Stream type 6051.
class TAboutBox : public tv::TDialog {
 public:
  TAboutBox();
  void HandleEvent(tv::TEvent& event) override;
  static constexpr uint16_t kStreamType = 6051;
};

// Builds the about box, runs it modally on the desktop with help context 2, destroys it.
void ShowAboutBox();

// The sound dialog (cmSound): radio buttons "on" and "off" for SoundOn. The choice takes
// effect whatever ends the dialog, even Esc: value 0 sets SoundOn to 1, value 1 to 0; then
// Beep kind 11 after cancel, else 10, with the new setting.
void RunSoundDialog();

}  // namespace kade
