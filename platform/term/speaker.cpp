/*
 * Rings one bell for each signal that NoSound ends.
 */
#include "platform/term/speaker.h"

#include <ctime>

namespace kade::term {

void BellSpeaker::NoSound() {
  if (on_) terminal_.Bell();
  on_ = false;
}

void BellSpeaker::Delay(unsigned ms) {
  struct timespec ts {
    static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L
  };
  // An interrupted sleep leaves the remaining time in ts.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace kade::term
