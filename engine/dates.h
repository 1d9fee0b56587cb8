// The date module of the table engine: day numbers on a proleptic calendar whose leap
// years skip every 4000th year, the stored form YYYYMMDD of date fields, and the display
// forms chosen by DateFormat and CenturyOn.
//
// A day number is a signed 32-bit count; 1 January 2000 is 2451545. Valid day numbers run
// from kFirstDay (1 March of year 0) to kLastDay (31 December 65535); 0 and negative
// values mean no date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kade {

using DayNumber = int32_t;
constexpr DayNumber kFirstDay = 1721120;
constexpr DayNumber kLastDay = 25657575;

// Display layout, 0 at start:
//   0 MM/DD/YY  1 YY.MM.DD  2 DD/MM/YY  3 DD/MM/YY  4 DD.MM.YY  5 DD-MM-YY
//   6 YY/MM/DD  7 MM-DD-YY  8 MM/DD/YY  9 DD/MM/YY  10 YY/MM/DD; 11..255 give "".
// With CenturyOn (false at start) the year has four digits and the text is 10 long.
extern uint8_t DateFormat;
extern bool CenturyOn;

// Divisible by 4 and, when divisible by 100, also by 400; never divisible by 4000.
bool IsLeapYear(uint16_t year);
// False for day 0, month 0 or above 12, January/February of year 0, or a day past the
// month's length.
bool IsValidDate(uint16_t month, uint16_t day, uint16_t year);

// The day number, or -1 outside kFirstDay..kLastDay. The day is not checked against the
// month (use IsValidDate first).
DayNumber DateToJulian(uint16_t month, uint16_t day, uint16_t year);
// The parts of a day number; all three 0 outside kFirstDay..kLastDay.
void JulianToDate(DayNumber day, uint16_t& month, uint16_t& dayOfMonth, uint16_t& year);

// YYYYMMDD with zeros for blanks (0 gives "00000000"); eight spaces for a negative day
// number. Years above 9999 keep their last four digits.
std::string JulianToStored(DayNumber day);
// The display form in the current layout; the layout's blank mask for a day number
// without a date.
std::string JulianToDisplay(DayNumber day);
// Same as JulianToDisplay.
std::string JulianToText(DayNumber day);
// The blank mask of the current layout ("  /  /  " at start; "" for codes 11..255).
std::string BlankDateMask();

// The day number of a display-form date in the current layout (a two-digit year gets the
// current century in front) or of a stored-form date (no separator); -1 when the text is
// not a valid date (the empty text included).
DayNumber DisplayToJulian(std::string_view text);
// As DisplayToJulian, but every result of 0 or below becomes 0.
DayNumber TextToJulian(std::string_view text);

// Two digits: the system date's year div 100, read on first use and kept for the run.
std::string CurrentCentury();
// Fixes the century text (tests; "" makes the next use read the system date again).
void SetCurrentCentury(std::string_view century);

}  // namespace kade
