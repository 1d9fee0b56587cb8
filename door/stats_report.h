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

// {"count", "records": [{"bbs", "sysop", "security", "date", "time", "from", "to",
// "subject", "options": 10 numbers, "entries": 5 lists of 10}], "totals": {"options",
// "entries"}, "menus": [{"label", "name", "screens": 10 names}]}. Counters are the
// stored 16-bit values read unsigned, as the viewer shows them.
std::string StatisticsReportJson(const StatisticsBook& book, const ControlRecord& control);

// A CP437 text as a JSON string literal, quotes included.
std::string JsonString(std::string_view cp437);

}  // namespace kade
