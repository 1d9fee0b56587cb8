/*
 * Moves the two mouse switches between TProgram and the controls of a modal dialog. The
 * constructor loads the controls through ReadSwitches, and RunMouseDialog calls WriteSwitches
 * after any ending but cmCancel, before it deletes the dialog.
 */
#include "tv/mousedlg.h"

#include <algorithm>

#include "tv/app.h"

namespace kade::tv {

TMouseDialog::TMouseDialog() : TDialog(TRect(0, 0, 34, 13), "Mouse options") {
  options |= ofCentered;
  speed = new TScrollBar(TRect(3, 4, 31, 5));
  speed->options |= ofSelectable;
  speed->SetParams(1, 1, kDoubleClickSteps, 4, 1);
  Insert(speed);
  Insert(new TLabel(TRect(2, 2, 31, 3), "~M~ouse double click", speed));
  Insert(new TStaticText(TRect(3, 3, 31, 4), "Fast       Medium      Slow"));
  reverse = new TCheckBoxes(TRect(3, 7, 31, 8), {"~R~everse mouse buttons"});
  Insert(reverse);
  Insert(new TButton(TRect(9, 10, 19, 12), "O~K~", cmOK, bfDefault));
  Insert(new TButton(TRect(21, 10, 31, 12), "Cancel", cmCancel, bfNormal));
  SelectNext(false);
  ReadSwitches();
}

void TMouseDialog::ReadSwitches() {
  // The division rounds down and the clamp keeps the step within 1 to 20: 300 ms shows as step 6,
  // while 30 ms gives 0, shows as step 1 and is written back as 50.
  speed->SetValue(std::clamp(TProgram::doubleDelayMs / kDoubleClickStepMs, 1, kDoubleClickSteps));
  uint16_t v = TProgram::mouseReverse ? 1 : 0;
  reverse->SetData(&v);
}

void TMouseDialog::WriteSwitches() const {
  TProgram::doubleDelayMs = speed->value * kDoubleClickStepMs;
  uint16_t v = 0;
  reverse->GetData(&v);
  TProgram::mouseReverse = (v & 1) != 0;
}

uint16_t RunMouseDialog(uint16_t helpCtx) {
  auto* d = new TMouseDialog;
  d->helpCtx = helpCtx;
  if (!TProgram::application->ValidView(d)) return cmCancel;
  uint16_t command = TProgram::deskTop->ExecView(d);
  if (command != cmCancel) d->WriteSwitches();
  delete d;
  return command;
}

}  // namespace kade::tv
