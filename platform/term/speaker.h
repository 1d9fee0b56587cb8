// The speaker of a real terminal: one bell per signal (a signal ends with NoSound), and
// Delay really waits.
#pragma once

#include "platform/screen/speaker.h"
#include "platform/term/terminal.h"

namespace kade::term {

class BellSpeaker : public screen::Speaker {
 public:
  explicit BellSpeaker(Terminal& terminal) : terminal_(terminal) {}
  void Sound(unsigned) override { on_ = true; }
  void NoSound() override;
  void Delay(unsigned ms) override;
  void Bell() override { terminal_.Bell(); }

 private:
  Terminal& terminal_;
  bool on_ = false;
};

}  // namespace kade::term
