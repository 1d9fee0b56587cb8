/*
 * Polls a lock attempt without sleeping after the last failure, so 1001 tries pause 1000 times,
 * about a second.
 */
#include "engine/lockretry.h"

#include <chrono>
#include <thread>

namespace kade {

bool RetryLock(int tries, int pauseMicros, const std::function<bool()>& attempt) {
  for (int i = 0; i < tries; ++i) {
    if (attempt()) return true;
    if (i + 1 < tries && pauseMicros > 0) std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros));
  }
  return false;
}

}  // namespace kade
