// The find dialog of the log viewer (Ctrl-F): one input line for the text, with the
// history list of earlier texts, OK and Cancel. It opens centred on the desktop with the
// viewer's help context.
#pragma once

#include <cstdint>
#include <string>

namespace kade {

// The history id of the texts looked for in the log.
inline constexpr uint8_t kLogFindHistory = 12;
inline constexpr int kLogFindLength = 80;

// Runs the dialog with `text` in its line; on OK with a text, true and the text typed.
bool RunLogFindDialog(std::string& text);

}  // namespace kade
