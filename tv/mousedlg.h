// The mouse dialog: the double-click speed on a scroll bar between Fast and Slow, and a
// check box that swaps the left and right buttons. It works on the framework's switches
// (TProgram::doubleDelayMs and TProgram::mouseReverse), which it changes only when it ends
// with OK.
#pragma once

#include <cstdint>

#include "tv/checkboxes.h"
#include "tv/dialogs.h"
#include "tv/scroller.h"

namespace kade::tv {

// The double-click time of each step of the bar: step n allows n * kDoubleClickStepMs.
inline constexpr int kDoubleClickStepMs = 50;
inline constexpr int kDoubleClickSteps = 20;

class TMouseDialog : public TDialog {
 public:
  TMouseDialog();
  // Shows the current switches, and takes the dialog's values over.
  void ReadSwitches();
  void WriteSwitches() const;

  TScrollBar* speed = nullptr;
  TCheckBoxes* reverse = nullptr;
};

// Runs the dialog modally on the desktop with the help context; OK sets the switches.
// Returns the command that ended it.
uint16_t RunMouseDialog(uint16_t helpCtx);

}  // namespace kade::tv
