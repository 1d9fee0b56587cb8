/*
 * Turns one statistics book, read alongside a control record for names and keys, into either a
 * text report or a JSON document. Both builders walk the records in book order and then the
 * totals, and pass their counters to shared helpers. Menu counts arrive through a callback taking
 * menu and entry numbers from 1, so the same helpers serve a single record and the totals, which
 * are stored with different indexing. Source texts stay CP437 while a line is laid out and become
 * UTF-8 only as the line or JSON string is written.
 */
#include "door/stats_report.h"

#include <cstdio>
#include <functional>

#include "common/utils.h"
#include "door/controlfile.h"
#include "door/menutree.h"
#include "door/statistics.h"
#include "engine/dates.h"
#include "platform/codepage/cp437.h"
#include "platform/dos/dos.h"

namespace kade {

namespace {

using Counts = std::array<int16_t, kStatisticsEntries>;
using CountOf = std::function<int16_t(int menu, int entry)>;  // menu 1-5, entry 1-10

// Width of one menu's column: the screen name, a blank, the count in 5 and a blank; five
// of them and the entry number fill 79 columns.
constexpr size_t kMenuColumn = 15;

std::string Shown(std::string_view cp437) { return codepage::Cp437ToUtf8(cp437); }

// Pads but does not cut: a longer text keeps its full length and pushes the columns after it to
// the right. It counts bytes, which equals screen columns only while the text is still CP437.
std::string PadRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Expects a finished CP437 line. Conversion comes last because one CP437 byte can become two or
// three UTF-8 bytes, which would upset padding done afterwards. Trailing blanks left by the last
// padded column are dropped first.
void AddLine(std::string& out, std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += Shown(line);
  out += '\n';
}

void AddField(std::string& out, std::string_view caption, std::string_view value) {
  AddLine(out, PadRight(std::string(caption), 14) + ": " + std::string(value));
}

void AddOptions(std::string& out, const Counts& options) {
  for (const ShownOption& o : kShownOptions)
    AddLine(out, std::string(o.caption) + " " + PadNumber5(ShownOptionCount(options, o)));
}

// The ten entries of the five menus side by side, each count beside its screen name.
void AddMenus(std::string& out, const ControlRecord& control, const CountOf& count) {
  // Four blanks match the two-digit entry number and two blanks that open each row below, so
  // headings and counts line up.
  std::string labels = "    ", names = "    ";
  for (int m = 1; m <= kStatisticsMenus; ++m) {
    labels += PadRight(std::string(kMenuLabels[static_cast<size_t>(m - 1)]), kMenuColumn);
    names += PadRight(control.MenuName(m), kMenuColumn);
  }
  AddLine(out, labels);
  AddLine(out, names);
  for (int e = 1; e <= kStatisticsEntries; ++e) {
    char number[4];
    std::snprintf(number, sizeof number, "%02d", e);
    std::string row = std::string(number) + "  ";
    for (int m = 1; m <= kStatisticsMenus; ++m)
      row += PadRight(PadRight(control.ScreenName(m, e), kScreenNameLength) + " " + PadNumber5(ShownCount(count(m, e))),
                      kMenuColumn);
    AddLine(out, row);
  }
}

// {"door_entries": n, ...} of the five counted options, then "unused_options" of 6 to 10.
std::string JsonOptions(const Counts& options, const std::string& indent) {
  // The result ends in a comma and newline, so another member must follow it in the same object;
  // both callers append the menus next.
  std::string out = indent + "\"options\": {";
  for (size_t i = 0; i < kShownOptions.size(); ++i) {
    out += (i ? ", \"" : "\"") + std::string(kShownOptions[i].name) +
           "\": " + std::to_string(ShownOptionCount(options, kShownOptions[i]));
  }
  out += "},\n" + indent + "\"unused_options\": [";
  for (int o = kFirstUnusedOption; o <= kStatisticsOptions; ++o)
    out += (o > kFirstUnusedOption ? ", " : "") + std::to_string(ShownCount(options[static_cast<size_t>(o - 1)]));
  return out + "],\n";
}

// A key as a JSON string, null for an entry without one.
std::string JsonKey(char key) { return IsEmptyKey(key) ? "null" : JsonString(std::string(1, key)); }

// The five menus, each with its name and its ten entries: screen name, key and count.
std::string JsonMenus(const ControlRecord& control, const CountOf& count, const std::string& indent) {
  std::string out = indent + "\"menus\": [";
  for (int m = 1; m <= kStatisticsMenus; ++m) {
    out += (m > 1 ? ",\n" : "\n") + indent + "  {\"name\": " + JsonString(control.MenuName(m)) + ", \"entries\": [";
    for (int e = 1; e <= kStatisticsEntries; ++e) {
      const std::string screen = control.ScreenName(m, e);
      // An empty screen name becomes null, whereas an empty menu name above stays an empty string.
      out += (e > 1 ? ",\n" : "\n") + indent + "    {\"screen\": " + (screen.empty() ? "null" : JsonString(screen)) +
             ", \"key\": " + JsonKey(control.EntryKey(m, e)) +
             ", \"count\": " + std::to_string(ShownCount(count(m, e))) + "}";
    }
    out += "\n" + indent + "  ]}";
  }
  return out + "\n" + indent + "]";
}

// Reads exactly n digits starting at `at`, or gives -1 if one is missing or is no digit. The
// bounds check in the loop lets callers pass short texts: "12-20-26" at 6 gives 26, "12-20" at 6
// gives -1.
int Digits(std::string_view text, size_t at, size_t n) {
  int value = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::string JsonString(std::string_view cp437) {
  std::string out = "\"";
  for (char c : Shown(cp437)) {
    // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up could compare below
    // 0x20 and be escaped one by one.
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string StatisticsReportText(const StatisticsBook& book, const ControlRecord& control) {
  std::string out;
  AddField(out, "Firm-Name", control.FirmName());
  AddField(out, "Firm-manager", control.FirmManager());
  AddField(out, "Reports", std::to_string(book.count));
  for (int r = 1; r <= book.count; ++r) {
    // Reports are numbered from 1 but stored from 0. The index is not checked, so count must not
    // exceed the records held.
    const BbsStatistics& s = book.records[static_cast<size_t>(r - 1)];
    out += '\n';
    AddLine(out, "BBS " + std::to_string(r) + " of " + std::to_string(book.count));
    AddField(out, "BBS", s.BbsName);
    AddField(out, "Sysop", s.SysopName);
    AddField(out, "Security", NumberText(s.SecurityLevel));
    AddField(out, "Date/Time", s.PostDate + "/" + s.PostTime);
    AddOptions(out, s.OptionCounts);
    AddMenus(out, control,
             [&](int m, int e) { return s.EntryCounts[static_cast<size_t>(m - 1)][static_cast<size_t>(e - 1)]; });
  }
  out += '\n';
  AddLine(out, "Totals of " + std::to_string(book.count) + (book.count == 1 ? " BBS" : " BBSes"));
  // In the totals, group 0 holds the options and groups 1 to 5 the menus, so the menu number is
  // used as it is; a record's EntryCounts needs it less one.
  AddOptions(out, book.totals.groups[0]);
  AddMenus(out, control,
           [&](int m, int e) { return book.totals.groups[static_cast<size_t>(m)][static_cast<size_t>(e - 1)]; });
  return out;
}

std::string IsoPostedDate(std::string_view date, std::string_view time) {
  const int month = Digits(date, 0, 2), day = Digits(date, 3, 2), yy = Digits(date, 6, 2);
  if (date.size() != 8 || date[2] != '-' || date[5] != '-' || month < 0 || day < 0 || yy < 0) return "";
  int year = std::stoi(CurrentCentury()) * 100 + yy;
  // With century 20 and a clock year of 2026, "27" stays 2027, while "28" gives 2028, beyond the
  // one-year margin, and becomes 1928.
  if (year > dos::Now().year + 1) year -= 100;
  // The sign is tested before the casts, since a negative year would wrap to a large unsigned one.
  if (year < 0 || !IsValidDate(static_cast<uint16_t>(month), static_cast<uint16_t>(day), static_cast<uint16_t>(year)))
    return "";
  char out[20];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
  const int hour = Digits(time, 0, 2), minute = Digits(time, 3, 2);
  // The date is already valid here, so a bad time such as "24:00" costs only the time part.
  if (time.size() != 5 || time[2] != ':' || hour < 0 || hour > 23 || minute < 0 || minute > 59) return out;
  char clock[8];
  std::snprintf(clock, sizeof clock, "T%02d:%02d", hour, minute);
  return std::string(out) + clock;
}

std::string StatisticsReportJson(const StatisticsBook& book, const ControlRecord& control) {
  std::string out = "{\n  \"version\": 2,\n  \"firm\": {\"name\": " + JsonString(control.FirmName()) +
                    ", \"manager\": " + JsonString(control.FirmManager()) +
                    "},\n  \"count\": " + std::to_string(book.count) + ",\n  \"records\": [";
  for (int r = 1; r <= book.count; ++r) {
    const BbsStatistics& s = book.records[static_cast<size_t>(r - 1)];
    const std::string posted = IsoPostedDate(s.PostDate, s.PostTime);
    // The comma goes before every record but the first, so none trails the last.
    out += r > 1 ? ",\n    {\n" : "\n    {\n";
    out += "      \"bbs\": " + JsonString(s.BbsName) + ",\n";
    out += "      \"sysop\": " + JsonString(s.SysopName) + ",\n";
    out += "      \"security\": " + std::to_string(s.SecurityLevel) + ",\n";
    out += "      \"posted\": " + (posted.empty() ? std::string("null") : JsonString(posted)) + ",\n";
    out += "      \"from\": " + JsonString(s.Sender) + ",\n";
    out += "      \"to\": " + JsonString(s.Addressee) + ",\n";
    out += "      \"subject\": " + JsonString(s.Subject) + ",\n";
    out += JsonOptions(s.OptionCounts, "      ");
    out += JsonMenus(
               control,
               [&](int m, int e) { return s.EntryCounts[static_cast<size_t>(m - 1)][static_cast<size_t>(e - 1)]; },
               "      ") +
           "\n    }";
  }
  // With no records the bracket closes directly, giving "records": [].
  out += book.count > 0 ? "\n  ],\n" : "],\n";
  out += "  \"totals\": {\n" + JsonOptions(book.totals.groups[0], "    ");
  out +=
      JsonMenus(
          control, [&](int m, int e) { return book.totals.groups[static_cast<size_t>(m)][static_cast<size_t>(e - 1)]; },
          "    ") +
      "\n  }\n}\n";
  return out;
}

}  // namespace kade
