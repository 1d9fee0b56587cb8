/*
 * Ties six menu commands to the factories of their dialogs; nothing is built here, as a factory
 * runs when its command is dispatched.
 */
#include "manager/command_dialogs.h"

#include "manager/app.h"
#include "manager/config_dialog.h"
#include "manager/import_dialog.h"
#include "manager/layout_dialog.h"
#include "manager/list_dialog.h"
#include "manager/menueditor.h"
#include "manager/statistics_dialog.h"

namespace kade {

void RegisterCommandDialogs() {
  // One line per command: SetCommandDialog(cmX, [] { return new TXDialog(...); });
  SetCommandDialog(cmConfiguration, [] { return new TConfigDialog; });
  SetCommandDialog(cmDoorLayout, [] { return new TLayoutDialog; });
  SetCommandDialog(cmMenuEditor, [] { return new MenuEditorDialog; });
  // Goes through a function, as a factory may return nullptr, and the frame then runs nothing.
  SetCommandDialog(cmStatistics, [] { return NewStatisticsDialog(); });
  SetCommandDialog(cmImport, [] { return new ImportDialog; });
  SetCommandDialog(cmArticleLists, [] { return new ListDialog; });
}

}  // namespace kade
