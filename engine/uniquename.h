// Record identifiers: UniqueName makes an 8-character name from the date and time that is
// never equal to the name it made just before.
//
// The clock is an interface so that tests and benchmarks can hand in a clock that moves on
// by itself; the programs use the system clock, which waits by sleeping (not spinning)
// until the time has moved on.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos.h"

namespace kade {

class UniqueClock {
 public:
  virtual ~UniqueClock() = default;
  // The current date and time (hundredths used).
  virtual dos::DateTime Now() = 0;
  // Called when Now() gave the same name as last time: waits until the clock can have
  // moved on (a clock for tests may simply advance itself).
  virtual void WaitForTick() = 0;
};

// Reads dos::Now(); WaitForTick sleeps once, to the start of the next hundredth of a second.
class SystemUniqueClock : public UniqueClock {
 public:
  dos::DateTime Now() override;
  void WaitForTick() override;
};

// A clock that moves on by one hundredth of a second at every reading, from `start` (the
// date stays; the time wraps at midnight). Tests and benchmarks use it, so that making many
// names never waits.
class AdvancingClock : public UniqueClock {
 public:
  explicit AdvancingClock(const dos::DateTime& start = {}) : start_(start) {}
  dos::DateTime Now() override;
  void WaitForTick() override {}
  // Back to the start.
  void Reset() { ticks_ = 0; }

 private:
  dos::DateTime start_;
  uint64_t ticks_ = 0;
};

// The name for one moment: a capital letter and two base-36 digits from the date, five
// base-36 digits from the time (least significant first). Always 8 characters.
std::string UniqueNameAt(const dos::DateTime& moment);

// A name different from the one the previous call returned (the first call compares with
// eight spaces). Uses the clock set with SetUniqueClock, by default the system clock.
std::string UniqueName();
// The same with an explicit clock.
std::string UniqueName(UniqueClock& clock);

// Replaces the clock UniqueName() uses (nullptr: back to the system clock). The clock is
// not owned and must outlive its use.
void SetUniqueClock(UniqueClock* clock);

}  // namespace kade
