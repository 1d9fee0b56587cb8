// The dialogs behind the manager's menu commands: each module that owns a command's dialog
// gives its factory here, so the real program and the tests over TManagerApp run the same
// dialogs.
#pragma once

namespace kade {

// Gives every dialog command its factory (SetCommandDialog); TManagerApp calls it when it
// is built.
void RegisterCommandDialogs();

}  // namespace kade
