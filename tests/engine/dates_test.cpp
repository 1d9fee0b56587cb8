/*
 * Checks the conversions between day numbers, month-day-year triples, the eight-digit stored text
 * and the separated display text. The day number is the hub: dates and texts are turned into one
 * and back, so many checks are round trips. DateFormat and CenturyOn choose the display layout,
 * and the current century completes two-digit years. These settings outlive a single test, so the
 * fixture fixes the century before each test and puts all three back afterwards.
 */
#include "engine/dates.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos.h"

namespace kade {
namespace {

// Keeps the settings of the date module as the programs start them, whatever a test sets.
class DatesTest : public ::testing::Test {
 protected:
  // With the century pinned to 19, a year typed as 95 means 1995 whatever the machine's clock
  // says.
  void SetUp() override { SetCurrentCentury("19"); }
  // SetUp touches only the century, so tests that assume layout 0 and two-digit years depend on
  // this reset. Without it, DisplayInEveryLayout would leave DateFormat at 255 and CenturyOn true
  // for whatever runs next.
  void TearDown() override {
    DateFormat = 0;
    CenturyOn = false;
    SetCurrentCentury("");
  }
};

// The two constants are 1462 days apart: one day to 1 January 1996, then 1461 for the years 1996
// to 1999.
constexpr DayNumber kY2K = 2451545;            // 1 January 2000
constexpr DayNumber kNewYearsEve95 = 2450083;  // 31 December 1995

TEST_F(DatesTest, DayNumbersOfKnownDates) {
  EXPECT_EQ(DateToJulian(1, 1, 2000), kY2K);
  EXPECT_EQ(DateToJulian(12, 31, 1995), kNewYearsEve95);
  // The range starts on 1 March of year 0 and ends with the largest year a uint16_t can hold.
  EXPECT_EQ(DateToJulian(3, 1, 0), kFirstDay);
  EXPECT_EQ(DateToJulian(12, 31, 65535), kLastDay);
  EXPECT_EQ(DateToJulian(2, 28, 0), -1);  // before the first day
  EXPECT_EQ(DateToJulian(1, 1, 0), -1);
  EXPECT_EQ(DateToJulian(12, 32, 65535), -1);  // past the last day

  uint16_t m, d, y;
  JulianToDate(kY2K, m, d, y);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(y, 2000);
  JulianToDate(kFirstDay, m, d, y);
  EXPECT_EQ(m * 10000 + d * 100 + y, 30100);
  JulianToDate(kLastDay, m, d, y);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(d, 31);
  EXPECT_EQ(y, 65535);
  // The outputs still hold 12, 31 and 65535 from the call above, so a zero sum proves that all
  // three are overwritten with 0.
  for (DayNumber outside : {0, -1, kFirstDay - 1, kLastDay + 1}) {
    JulianToDate(outside, m, d, y);
    EXPECT_EQ(m + d + y, 0) << outside;
  }
  // 4000 is a common year: 28 February is followed by 1 March.
  EXPECT_EQ(DateToJulian(3, 1, 4000) - DateToJulian(2, 28, 4000), 1);
  // Here 29 February lies between the two dates, hence 2 where the year 4000 gives 1.
  EXPECT_EQ(DateToJulian(3, 1, 2000) - DateToJulian(2, 28, 2000), 2);
}

TEST_F(DatesTest, EveryDayNumberSurvivesTheRoundTrip) {
  DayNumber first_mismatch = 0;
  DayNumber last_checked = 0;
  // Walks about 24 million days and stops at the first mismatch, so a broken conversion yields one
  // failure instead of millions. Zero can mean no mismatch because it lies outside the range.
  for (DayNumber j = kFirstDay; j <= kLastDay; ++j) {
    uint16_t m, d, y;
    JulianToDate(j, m, d, y);
    if (!IsValidDate(m, d, y) || DateToJulian(m, d, y) != j) {
      first_mismatch = j;
      break;
    }
    last_checked = j;
  }
  EXPECT_EQ(first_mismatch, 0);
  // Guards against a loop that ended early or never ran, which the mismatch check alone would let
  // pass.
  EXPECT_EQ(last_checked, kLastDay);
}

TEST_F(DatesTest, LeapYearsAndValidDates) {
  struct Leap {
    uint16_t year;
    bool leap;
  };
  // 1900 fails as a century not divisible by 400, while 2000 and 2400 pass; multiples of 4000 are
  // common years again, and year 0 goes with them.
  for (const Leap& c : {Leap{1900, false}, Leap{2000, true}, Leap{4000, false}, Leap{2024, true}, Leap{2023, false},
                        Leap{2400, true}, Leap{8000, false}, Leap{0, false}}) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
  }
  struct Valid {
    uint16_t month, day, year;
    bool valid;
  };
  // Year 0 is valid only from March on, matching the first day number.
  const Valid cases[] = {
      {2, 29, 2000, true}, {2, 29, 1900, false}, {2, 29, 4000, false}, {2, 28, 1900, true}, {4, 31, 2000, false},
      {4, 30, 2000, true}, {12, 31, 2000, true}, {1, 32, 2000, false}, {0, 1, 2000, false}, {13, 1, 2000, false},
      {1, 0, 2000, false}, {1, 1, 0, false},     {2, 1, 0, false},     {3, 1, 0, true},
  };
  for (const Valid& c : cases) {
    EXPECT_EQ(IsValidDate(c.month, c.day, c.year), c.valid) << c.month << "/" << c.day << "/" << c.year;
  }
}

TEST_F(DatesTest, StoredForm) {
  EXPECT_EQ(JulianToStored(kY2K), "20000101");
  EXPECT_EQ(JulianToStored(kNewYearsEve95), "19951231");
  EXPECT_EQ(JulianToStored(kFirstDay), "00000301");
  // Stored text keeps day 0 (zeros) apart from a negative day (spaces), whereas the display form
  // shows both as the blank mask.
  EXPECT_EQ(JulianToStored(0), "00000000");
  EXPECT_EQ(JulianToStored(-1), "        ");
  EXPECT_EQ(JulianToStored(DateToJulian(7, 4, 12345)), "23450704");  // last four year digits
}

TEST_F(DatesTest, DisplayInEveryLayout) {
  struct Layout {
    uint8_t format;
    const char* y2k;
    const char* y2kCentury;
    const char* eve;
    const char* eveCentury;
    const char* blank;
    const char* blankCentury;
  };
  // The 31 December columns reveal the field order, since 01/01 reads the same with month or day
  // first. Layouts past 10 give empty text.
  const Layout layouts[] = {
      {0, "01/01/00", "01/01/2000", "12/31/95", "12/31/1995", "  /  /  ", "  /  /    "},
      {1, "00.01.01", "2000.01.01", "95.12.31", "1995.12.31", "  .  .  ", "    .  .  "},
      {2, "01/01/00", "01/01/2000", "31/12/95", "31/12/1995", "  /  /  ", "  /  /    "},
      {3, "01/01/00", "01/01/2000", "31/12/95", "31/12/1995", "  /  /  ", "  /  /    "},
      {4, "01.01.00", "01.01.2000", "31.12.95", "31.12.1995", "  .  .  ", "  .  .    "},
      {5, "01-01-00", "01-01-2000", "31-12-95", "31-12-1995", "  -  -  ", "  -  -    "},
      {6, "00/01/01", "2000/01/01", "95/12/31", "1995/12/31", "  /  /  ", "    /  /  "},
      {7, "01-01-00", "01-01-2000", "12-31-95", "12-31-1995", "  -  -  ", "  -  -    "},
      {8, "01/01/00", "01/01/2000", "12/31/95", "12/31/1995", "  /  /  ", "  /  /    "},
      {9, "01/01/00", "01/01/2000", "31/12/95", "31/12/1995", "  /  /  ", "  /  /    "},
      {10, "00/01/01", "2000/01/01", "95/12/31", "1995/12/31", "  /  /  ", "    /  /  "},
      {11, "", "", "", "", "", ""},
      {255, "", "", "", "", "", ""},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(static_cast<int>(l.format));
    DateFormat = l.format;
    CenturyOn = false;
    EXPECT_EQ(JulianToDisplay(kY2K), l.y2k);
    EXPECT_EQ(JulianToText(kNewYearsEve95), l.eve);
    EXPECT_EQ(JulianToDisplay(0), l.blank);
    EXPECT_EQ(JulianToDisplay(-1), l.blank);
    EXPECT_EQ(BlankDateMask(), l.blank);
    CenturyOn = true;
    EXPECT_EQ(JulianToDisplay(kY2K), l.y2kCentury);
    EXPECT_EQ(JulianToDisplay(kNewYearsEve95), l.eveCentury);
    EXPECT_EQ(JulianToDisplay(0), l.blankCentury);
    // What the layout shows reads back as the same day (the two-digit year through the
    // 1900s century of this run).
    if (l.format <= 10) {
      // CenturyOn is still true here, and has to be: a two-digit 00 would read back as 1900 under
      // century 19.
      EXPECT_EQ(DisplayToJulian(JulianToDisplay(kY2K)), kY2K);
      CenturyOn = false;
      EXPECT_EQ(DisplayToJulian(JulianToDisplay(kNewYearsEve95)), kNewYearsEve95);
    }
  }
}

TEST_F(DatesTest, ReadingDates) {
  const DayNumber newYear95 = DateToJulian(1, 1, 1995);
  struct Case {
    const char* text;
    DayNumber day;
  };
  const Case cases[] = {
      {"01/01/95", newYear95},   {"19950101", newYear95},  // stored form
      {"01/01/1995", newYear95},                           // four-digit year in a two-digit layout
      {"02/30/95", -1},          {"", -1},
      {"  /  /  ", -1},  // blank mask
      {"00000000", -1},  // stored form of day 0
      {"        ", -1},          {"13/01/95", -1},
      {"1A/01/95", -1},          {"01/01/1995xyz", newYear95},  // only the first 10 characters count
      {"01/01/95 x", -1},                                       // the year field is 7 to 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(DisplayToJulian(c.text), c.day);
    // The two readers signal failure differently: for 02/30/95 DisplayToJulian gives -1 and
    // TextToJulian gives 0.
    EXPECT_EQ(TextToJulian(c.text), c.day < 0 ? 0 : c.day);
  }
  DateFormat = 1;
  EXPECT_EQ(DisplayToJulian("95.12.31"), kNewYearsEve95);
  // Four-digit years are accepted although CenturyOn is false; it does not restrict what can be
  // read.
  EXPECT_EQ(DisplayToJulian("1995.12.31"), kNewYearsEve95);
  DateFormat = 4;
  EXPECT_EQ(DisplayToJulian("31.12.95"), kNewYearsEve95);
  // Layout 4 puts the day first, so this text asks for month 31.
  EXPECT_EQ(DisplayToJulian("12.31.95"), -1);
  DateFormat = 11;
  EXPECT_EQ(DisplayToJulian("12/31/95"), -1);
  EXPECT_EQ(DisplayToJulian("19951231"), kNewYearsEve95);  // the stored form needs no layout
}

TEST_F(DatesTest, CenturyComesFromTheSystemDateOnce) {
  SetCurrentCentury("");
  const std::string century = CurrentCentury();
  ASSERT_EQ(century.size(), 2u);
  EXPECT_EQ(century, std::to_string(dos::Now().year / 100));
  EXPECT_EQ(DisplayToJulian("01/01/95"), DateToJulian(1, 1, static_cast<uint16_t>(std::stoi(century) * 100 + 95)));
  // A century set explicitly replaces the one taken from the clock, so 95 now means 2095.
  SetCurrentCentury("20");
  EXPECT_EQ(DisplayToJulian("01/01/95"), DateToJulian(1, 1, 2095));
}

}  // namespace
}  // namespace kade
