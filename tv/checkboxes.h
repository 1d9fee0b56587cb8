// Check boxes: a cluster whose items are switched on and off one by one. The data is a
// 16-bit value with bit i set when item i is ticked (items 0 to 15).
#pragma once

#include <string>
#include <vector>

#include "tv/dialogs.h"

namespace kade::tv {

class TCheckBoxes : public TCluster {
 public:
  using TCluster::TCluster;
  void Draw() override;
  bool Mark(int item) override { return item >= 0 && item < 32 && ((value >> item) & 1) != 0; }
  void Press(int item) override;
};

}  // namespace kade::tv
