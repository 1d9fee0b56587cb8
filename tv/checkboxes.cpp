/*
 * Ticks and unticks items 0 to 31 by flipping their bit in value.
 */
#include "tv/checkboxes.h"

namespace kade::tv {

void TCheckBoxes::Draw() { DrawMultiBox(" [ ] ", " X"); }

void TCheckBoxes::Press(int item) {
  if (item >= 0 && item < 32) value ^= 1u << item;
}

}  // namespace kade::tv
