/*
 * Builds the notice for a terminal that is too small and filters the input typed on it.
 */
#include "platform/term/terminal.h"

#include <algorithm>

#include "platform/term/keys.h"

namespace kade::term {

std::string SmallTerminalNotice(int columns, int rows) {
  std::string text = "Please make the window at least " + std::to_string(kMinColumns) + " x " +
                     std::to_string(kMinRows) + " (now " + std::to_string(columns) + " x " + std::to_string(rows) + ")";
  // At 40 columns and 20 rows the 53-character text loses its last 13.
  if (columns >= 0 && text.size() > static_cast<size_t>(columns)) text.resize(static_cast<size_t>(columns));
  return text;
}

void DropBlindInput(std::vector<InputEvent>& out, size_t from) {
  if (from >= out.size()) return;
  out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                           [](const InputEvent& e) {
                             // Only the Alt code 0x2D00 passes; a plain x is dropped like other
                             // keys.
                             return e.kind != InputEvent::kResize &&
                                    !(e.kind == InputEvent::kKey && e.key.keyCode == AltCode('X'));
                           }),
            out.end());
}

}  // namespace kade::term
