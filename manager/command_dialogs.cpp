#include "manager/command_dialogs.h"

#include "manager/app.h"

namespace kade {

void RegisterCommandDialogs() {
  // One line per command: SetCommandDialog(cmX, [] { return new TXDialog(...); });
}

}  // namespace kade
