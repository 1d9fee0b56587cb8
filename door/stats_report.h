// The statistics as `kademgr stats` prints them: plain text for the sysop, or one JSON
// document for scripts. Every text from outside (BBS and sysop names, message headers,
// KADE.CTL's names) is CP437: the output is UTF-8 with control bytes shown as their
// CP437 glyphs, so nothing in a report can drive the terminal.
#pragma once

#include <string>
#include <string_view>

namespace kade {

class ControlRecord;
struct StatisticsBook;

// Per reporting BBS: BBS, sysop, security level, date and time, the five shown option
// counts and the entry counts of the five menus beside their screen names; then the totals.
// The firm's name and manager head the text.
std::string StatisticsReportText(const StatisticsBook& book, const ControlRecord& control);

// Version 2 of the document (docs/formats/stats_json.md): {"version": 2, "firm": {"name",
// "manager"}, "count", "records": [{"bbs", "sysop", "security", "posted", "from", "to",
// "subject", "options": {name: count} of the five counted options, "unused_options": 5
// numbers, "menus": 5 x {"name", "entries": 10 x {"screen", "key", "count"}}}], "totals":
// {"options", "unused_options", "menus"}}. Counters are the stored 16-bit values read
// unsigned, as the viewer shows them; records come newest first.
std::string StatisticsReportJson(const StatisticsBook& book, const ControlRecord& control);

// A message header's date (MM-DD-YY) and time (HH:MM) in ISO 8601: "2026-12-20T21:40", or
// the date alone when the time is no time of day; "" when the date is no date. The year
// gets the current century (as the engine reads two-digit years) unless that puts it more
// than a year ahead of today: then it is the century before.
std::string IsoPostedDate(std::string_view date, std::string_view time);

// A CP437 text as a JSON string literal, quotes included.
std::string JsonString(std::string_view cp437);

}  // namespace kade
