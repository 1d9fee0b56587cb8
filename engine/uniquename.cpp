/*
 * Turns a clock reading into a short text identifier and keeps two successive calls from returning
 * the same one. UniqueName has UniqueNameAt encode the reading, then compares the result with
 * g_lastName, which both overloads share. On a match it waits for a tick and reads the clock
 * again.
 */
#include "engine/uniquename.h"

#include <chrono>
#include <thread>

namespace kade {

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string g_lastName(8, ' ');
UniqueClock* g_clock = nullptr;

void AppendBase36(std::string& out, uint32_t value) {
  do {
    out.push_back(kDigits[value % 36]);
    value /= 36;
  } while (value != 0);
}

}  // namespace

dos::DateTime SystemUniqueClock::Now() { return dos::Now(); }

void SystemUniqueClock::WaitForTick() {
  // A name changes every hundredth of a second: one sleep to the start of the next one.
  using Hundredths = std::chrono::duration<int64_t, std::centi>;
  const auto next = std::chrono::floor<Hundredths>(std::chrono::system_clock::now()) + Hundredths(1);
  std::this_thread::sleep_until(next);
}

// The first reading is the start itself, since ticks_ is raised afterwards. 23:59:59.99 is
// followed by 00:00:00.00.
dos::DateTime AdvancingClock::Now() {
  constexpr uint64_t kDay = 24ull * 60 * 60 * 100;
  uint64_t h =
      (((start_.hour * 60ull + start_.minute) * 60 + start_.second) * 100 + start_.hundredths + ticks_++) % kDay;
  dos::DateTime t = start_;
  t.hundredths = uint8_t(h % 100);
  t.second = uint8_t(h / 100 % 60);
  t.minute = uint8_t(h / 6000 % 60);
  t.hour = uint8_t(h / 360000);
  return t;
}

std::string UniqueNameAt(const dos::DateTime& moment) {
  // The added 10000 and 10 fix the length: a / 26 stays within 388..431, two base-36 digits, and t
  // within 10000000..33595999, five. 25 December gives a = 11225: T for remainder 19, then 431 as
  // ZB.
  uint32_t a = moment.month * 100u + 10000u + moment.day;
  uint32_t t = moment.minute * 10000u + (moment.hour + 10u) * 1000000u + moment.second * 100u + moment.hundredths;
  std::string name;
  name.push_back(static_cast<char>('A' + a % 26));
  AppendBase36(name, a / 26);
  AppendBase36(name, t);
  return name;
}

std::string UniqueName(UniqueClock& clock) {
  for (;;) {
    std::string name = UniqueNameAt(clock.Now());
    if (name != g_lastName) {
      g_lastName = name;
      return name;
    }
    clock.WaitForTick();
  }
}

std::string UniqueName() {
  if (g_clock != nullptr) return UniqueName(*g_clock);
  SystemUniqueClock system;
  return UniqueName(system);
}

void SetUniqueClock(UniqueClock* clock) { g_clock = clock; }

}  // namespace kade
