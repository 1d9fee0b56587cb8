/*
 * Converts between calendar dates, day numbers, the eight-digit stored form and the display
 * layouts. Output starts from a blank mask chosen by DateFormat and CenturyOn and puts the date's
 * parts into it; input cuts the text by the same DateFormat, checks the parts and computes the day
 * number. CenturyOn affects output only, as input takes years of two or four digits. The century
 * put before short years is shared state, read from the clock at first use unless it was set.
 */
#include "engine/dates.h"

#include "engine/convert.h"
#include "platform/dos/dos.h"

namespace kade {

uint8_t DateFormat = 0;
bool CenturyOn = false;

namespace {

std::string g_century;

enum class Order { kMonthFirst, kDayFirst, kYearFirst, kNone };

Order LayoutOrder(uint8_t format) {
  switch (format) {
    case 0:
    case 7:
    case 8:
      return Order::kMonthFirst;
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
      return Order::kDayFirst;
    case 1:
    case 6:
    case 10:
      return Order::kYearFirst;
    default:
      return Order::kNone;
  }
}

char LayoutSeparator(uint8_t format) {
  switch (format) {
    case 1:
    case 4:
      return '.';
    case 5:
    case 7:
      return '-';
    default:
      return '/';
  }
}

// The layout's blank mask at the current century setting.
std::string Mask(uint8_t format) {
  char s = LayoutSeparator(format);
  switch (LayoutOrder(format)) {
    case Order::kMonthFirst:
    case Order::kDayFirst: {
      std::string mask = std::string("  ") + s + "  " + s + "    ";
      // Without the century the year loses two places, at the end here and at the front for
      // year-first layouts, so masks are 10 or 8 characters long.
      return CenturyOn ? mask : mask.substr(0, 8);
    }
    case Order::kYearFirst: {
      std::string mask = std::string("    ") + s + "  " + s + "  ";
      return CenturyOn ? mask : mask.substr(2);
    }
    default:
      return std::string();
  }
}

// The part has to fit inside the target, or the text grows longer than its mask.
void Put(std::string& target, size_t at, const std::string& part) { target.replace(at, part.size(), part); }

}  // namespace

bool IsLeapYear(uint16_t year) {
  if (year % 4 != 0) return false;
  if (year % 100 == 0 && year % 400 != 0) return false;
  // Year 4000 and its multiples are no leap years here, so 4000 years have 1460969 days.
  // DateToJulian and JulianToDate depend on the same figure.
  return year % 4000 != 0;
}

bool IsValidDate(uint16_t month, uint16_t day, uint16_t year) {
  if (day == 0 || month == 0 || month > 12) return false;
  // January and February are counted with the year before, which for year 0 would be negative.
  if (year == 0 && (month == 1 || month == 2)) return false;
  uint16_t length;
  switch (month) {
    case 2:
      length = IsLeapYear(year) ? 29 : 28;
      break;
    case 4:
    case 6:
    case 9:
    case 11:
      length = 30;
      break;
    default:
      length = 31;
      break;
  }
  return day <= length;
}

DayNumber DateToJulian(uint16_t month, uint16_t day, uint16_t year) {
  int32_t m, y;
  // The year is taken to start in March, so a leap day is its last day and does not shift the
  // other months.
  if (month > 2) {
    m = month - 3;
    y = year;
  } else {
    m = month + 9;
    y = static_cast<int32_t>(year) - 1;
  }
  int32_t f = (y / 4000) * 1460969;
  y = y % 4000;
  // (m * 153 + 2) / 5 gives the days before month m: 0 for March, 31 for April, 61 for May. For 1
  // March 2000 the sum is 730485 + 0 + 0 + 0 + 1 + 1721119 = 2451605.
  int32_t j = ((y / 100) * 146097) / 4 + f + ((y % 100) * 1461) / 4 + (m * 153 + 2) / 5 + day + 1721119;
  return (j < kFirstDay || j > kLastDay) ? -1 : j;
}

void JulianToDate(DayNumber j, uint16_t& month, uint16_t& dayOfMonth, uint16_t& year) {
  // Zeros are the sign of a day number out of range; JulianToDisplay tests the month for it.
  month = dayOfMonth = year = 0;
  if (j < kFirstDay || j > kLastDay) return;
  // Undoes DateToJulian, so t is 1 on 1 March of year 0. For 2451605 t is 730486, which leads to
  // year 2000, m 0 and d 1.
  int32_t t = j - 1721119;
  int32_t y = ((t - 1) / 1460969) * 4000;
  t = ((t - 1) % 1460969) + 1;
  t = 4 * t - 1;
  int32_t y2 = ((t % 146097) / 4) * 4 + 3;
  y = y + (t / 146097) * 100 + y2 / 1461;
  int32_t m5 = (((y2 % 1461) + 4) / 4) * 5 - 3;
  int32_t m = m5 / 153;
  int32_t d = ((m5 % 153) + 5) / 5;
  // Months 10 and 11 of the March-based year are January and February of the next calendar year.
  if (m < 10) {
    m += 3;
  } else {
    m -= 9;
    y += 1;
  }
  month = static_cast<uint16_t>(m);
  dayOfMonth = static_cast<uint16_t>(d);
  year = static_cast<uint16_t>(y);
}

std::string JulianToStored(DayNumber day) {
  std::string out(8, ' ');
  if (day < 0) return out;
  uint16_t m, d, y;
  JulianToDate(day, m, d, y);
  // Cut to four characters, so a longer year cannot push into the month's place.
  Put(out, 0, PadLeft(IntToText(y, 4), 4));
  Put(out, 4, IntToText(m, 2));
  Put(out, 6, IntToText(d, 2));
  for (char& c : out) {
    if (c == ' ') c = '0';
  }
  return out;
}

std::string BlankDateMask() { return Mask(DateFormat); }

std::string JulianToDisplay(DayNumber day) {
  std::string out = Mask(DateFormat);
  if (out.empty() || day < 0) return out;
  uint16_t m, d, y;
  JulianToDate(day, m, d, y);
  if (m == 0) return out;
  std::string month = IntToText(m, 2), dd = IntToText(d, 2);
  std::string year = PadLeft(IntToText(y, 4), 4);
  std::string shortYear = year.substr(2);
  switch (LayoutOrder(DateFormat)) {
    case Order::kMonthFirst:
    case Order::kDayFirst: {
      bool monthFirst = LayoutOrder(DateFormat) == Order::kMonthFirst;
      Put(out, 0, monthFirst ? month : dd);
      Put(out, 3, monthFirst ? dd : month);
      Put(out, 6, CenturyOn ? year : shortYear);
      break;
    }
    case Order::kYearFirst:
      if (CenturyOn) {
        Put(out, 0, year);
        Put(out, 5, month);
        Put(out, 8, dd);
      } else {
        Put(out, 0, shortYear);
        Put(out, 3, month);
        Put(out, 6, dd);
      }
      break;
    case Order::kNone:
      break;
  }
  // The mask's blanks are all overwritten by now, so the spaces left are padding of one-digit
  // numbers: " 3" becomes "03".
  for (char& c : out) {
    if (c == ' ') c = '0';
  }
  return out;
}

std::string JulianToText(DayNumber day) { return JulianToDisplay(day); }

DayNumber DisplayToJulian(std::string_view text) {
  std::string t(text.substr(0, 10));
  size_t p = std::string::npos;  // 0-based
  for (size_t i = 0; i < t.size(); ++i) {
    // '.', '-', '/' and the space all lie below '0'. The unsigned comparison keeps bytes above 127
    // from counting as separators.
    if (static_cast<unsigned char>(t[i]) < static_cast<unsigned char>('0')) {
      p = i;
      break;
    }
  }
  std::string month, day, year;
  if (p != std::string::npos) {
    int sep = static_cast<int>(p) + 1;  // 1-based
    switch (LayoutOrder(DateFormat)) {
      case Order::kMonthFirst:
        // Fixed columns need two-digit parts: "3/1/00" gives the month "3/", which ParseInt
        // rejects.
        month = SubText(t, 1, 2);
        day = SubText(t, 4, 2);
        year = SubText(t, 7, 4);
        break;
      case Order::kDayFirst:
        day = SubText(t, 1, 2);
        month = SubText(t, 4, 2);
        year = SubText(t, 7, 4);
        break;
      case Order::kYearFirst:
        // The separator's place tells the year's length: "00.03.01" has it at 3 and "2000.03.01"
        // at 5, and month and day are counted from there.
        year = SubText(t, 1, sep - 1);
        month = SubText(t, sep + 1, 2);
        day = SubText(t, sep + 4, 2);
        break;
      case Order::kNone:
        break;
    }
    if (year.size() == 2) year = CurrentCentury() + year;
  } else {
    // Text without a separator is read as year, month, day whatever DateFormat says, which fits
    // the output of JulianToStored.
    year = SubText(t, 1, 4);
    month = SubText(t, 5, 2);
    day = SubText(t, 7, 2);
  }
  int32_t m, d, y;
  if (!ParseInt(month, m) || !ParseInt(day, d) || !ParseInt(year, y)) return -1;
  // Without this check the casts would wrap, and 65539 would pass as 3.
  if (m < 0 || m > 0xFFFF || d < 0 || d > 0xFFFF || y < 0 || y > 0xFFFF) return -1;
  auto um = static_cast<uint16_t>(m), ud = static_cast<uint16_t>(d), uy = static_cast<uint16_t>(y);
  if (!IsValidDate(um, ud, uy)) return -1;
  return DateToJulian(um, ud, uy);
}

DayNumber TextToJulian(std::string_view text) {
  DayNumber j = DisplayToJulian(text);
  return j <= 0 ? 0 : j;
}

std::string CurrentCentury() {
  if (g_century.empty()) {
    int century = dos::Now().year / 100;
    // Adding 100 keeps a leading zero: 20 becomes "120" and then "20", 5 becomes "105" and then
    // "05".
    g_century = PadLeft(std::to_string(century % 100 + 100), 2);
  }
  return g_century;
}

// Stored unchecked and put directly before two-digit years, so "19" turns "85" into "1985".
void SetCurrentCentury(std::string_view century) { g_century = std::string(century); }

}  // namespace kade
