/*
 * Shared behaviour of the manager's job dialogs: the constructor takes the busy flag and turns
 * help off, the destructor reverses both, and commands are beeped for on their way to TJobDialog.
 */
#include "manager/job_progress.h"

#include <cctype>

#include "common/utils.h"
#include "engine/engine_errors.h"
#include "manager/app_commands.h"
#include "manager/resources.h"

namespace kade {

ManagerJobDialog::ManagerJobDialog(uint16_t command, uint16_t titleKey)
    : TJobDialog(tv::TRect(10, 1, 72, 19), Str(titleKey), kPhaseNew), command_(command) {
  SetBusy(command_, true);
  HelpAllowed = 0;
  InsertEmptyView(tv::TRect(10, 1, 55, 17));
  InsertButtons(tv::TRect(14, 14, 24, 16), tv::TRect(27, 14, 37, 16));
}

ManagerJobDialog::~ManagerJobDialog() {
  HelpAllowed = 1;
  SetBusy(command_, false);
}

void ManagerJobDialog::HandleEvent(tv::TEvent& event) {
  // Only the sound is added here; the event is not cleared, so the base class still receives the
  // command.
  if (event.what == tv::evCommand && event.message.command == tv::cmOK) Beep(kBeepOk);
  else if (event.what == tv::evCommand && event.message.command == tv::cmCancel) Beep(kBeepCancel);
  TJobDialog::HandleEvent(event);
}

}  // namespace kade
