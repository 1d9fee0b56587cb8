/*
 * Checks the eight-character names made from a date and time. UniqueNameAt is compared with known
 * results at the start, middle and end of a year. UniqueName is driven by a fake clock that can
 * repeat a reading, so that two calls would meet in one hundredth unless the second waits. The
 * last test goes through the clock installed for the whole program.
 */
#include "engine/uniquename.h"

#include <gtest/gtest.h>

namespace kade {
namespace {

dos::DateTime Moment(uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths) {
  dos::DateTime t;
  t.year = 1996;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.hundredths = hundredths;
  return t;
}

// A clock that stays on one hundredth for `repeats` readings, then moves on by one; waiting
// moves it on at once.
class SteppingClock : public UniqueClock {
 public:
  // With repeats 3, readings one to three give the start time and the fourth gives the next
  // hundredth. That reading sets the count back to 0, so later times are read four times. With 0
  // every reading moves on.
  explicit SteppingClock(int repeats) : repeats_(repeats) {}
  dos::DateTime Now() override {
    if (++reads_ > repeats_) Advance();
    return now_;
  }
  void WaitForTick() override {
    ++waits_;
    Advance();
  }
  int waits() const { return waits_; }

 private:
  // Carries up to the hour but leaves the date alone: 1000 steps from 23:59:50.00 lead to
  // 00:00:00.00 on the same December 31.
  void Advance() {
    reads_ = 0;
    if (++now_.hundredths < 100) return;
    now_.hundredths = 0;
    if (++now_.second < 60) return;
    now_.second = 0;
    if (++now_.minute < 60) return;
    now_.minute = 0;
    now_.hour = static_cast<uint8_t>((now_.hour + 1) % 24);
  }

  dos::DateTime now_ = Moment(12, 31, 23, 59, 50, 0);
  int repeats_;
  int reads_ = 0;
  int waits_ = 0;
};

TEST(UniqueNameTest, NamesOfMoments) {
  EXPECT_EQ(UniqueNameAt(Moment(1, 1, 0, 0, 0, 0)), "NSAS1CY5");
  EXPECT_EQ(UniqueNameAt(Moment(12, 31, 23, 59, 59, 99)), "ZZB7U20K");
  EXPECT_EQ(UniqueNameAt(Moment(6, 15, 12, 34, 56, 78)), "HCBA1YAD");
}

TEST(UniqueNameTest, ManyCallsInARowDifferFromTheOneBefore) {
  SteppingClock clock(3);  // several calls fall into the same hundredth
  std::string previous = UniqueName(clock);
  for (int i = 0; i < 5000; ++i) {
    std::string name = UniqueName(clock);
    ASSERT_EQ(name.size(), 8u) << name;
    ASSERT_NE(name, previous) << "call " << i;
    previous = name;
  }
  EXPECT_GT(clock.waits(), 0);
}

TEST(UniqueNameTest, TwoCallsInOneHundredthWaitForTheClock) {
  // Far more repeats than two calls use up, so only WaitForTick can move this clock.
  SteppingClock clock(1000);
  std::string first = UniqueName(clock);
  std::string second = UniqueName(clock);
  EXPECT_NE(first, second);
  EXPECT_EQ(clock.waits(), 1);
}

TEST(UniqueNameTest, TheProgramsUseTheClockTheyAreGiven) {
  SteppingClock clock(0);
  // Installed by address, so it must be taken out again before the local clock ends.
  SetUniqueClock(&clock);
  std::string a = UniqueName();
  std::string b = UniqueName();
  SetUniqueClock(nullptr);
  EXPECT_NE(a, b);
  // The system clock: a few names in a row, each new.
  std::string previous = UniqueName();
  for (int i = 0; i < 3; ++i) {
    std::string name = UniqueName();
    EXPECT_EQ(name.size(), 8u);
    EXPECT_NE(name, previous);
    previous = name;
  }
}

}  // namespace
}  // namespace kade
