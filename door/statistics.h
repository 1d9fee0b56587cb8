// Reading the door's statistics reports from the message base.
//
// The door on every BBS of the firm's network posts its usage as a message on the firm-area
// board (line 1 of KADE.CFG) of the Hudson message base (line 5), subject "Kade.cfg" or
// "Statistics Total". Nine consecutive text lines carry a report:
//
//   A  BBS name              B  sysop name (identifies the reporting BBS)
//   C  security level, a number optionally followed by "*"
//   D  ten option counts, each followed by "*": 1 door entries, 2 messages sent, 3 orders
//      sent, 4 downloads, 5 order downloads, 6 to 10 not shown
//   E  ten entry counts of the main menu, F to I those of submenus 1 to 4
//
// ReadStatistics scans the board from the newest message back and keeps the newest report
// of each sysop, at most 100, summing their counters up into 16-bit totals that wrap. The
// statistics viewer and the batch command `kademgr stats` show the result.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kade {

class ControlRecord;
struct MessageText;

inline constexpr int kStatisticsCapacity = 100;
inline constexpr int kStatisticsOptions = 10;
inline constexpr int kStatisticsMenus = 5;
inline constexpr int kStatisticsEntries = 10;
// The width the reports' texts are split into lines with.
inline constexpr int kStatisticsLineWidth = 79;

inline constexpr std::string_view kSubjectKadeCfg = "Kade.cfg";
inline constexpr std::string_view kSubjectStatisticsTotal = "Statistics Total";

// Field lengths of a record.
inline constexpr size_t kStatBbsNameLength = 20;
inline constexpr size_t kStatSysopNameLength = 20;
inline constexpr size_t kStatPostTimeLength = 5;
inline constexpr size_t kStatPostDateLength = 8;
inline constexpr size_t kStatAddresseeLength = 35;
inline constexpr size_t kStatSenderLength = 35;
inline constexpr size_t kStatSubjectLength = 72;

// One reporting BBS. Counts are indexed from 0: OptionCounts[0] is option 1 (door
// entries), EntryCounts[0] the main menu, EntryCounts[m][e] entry e + 1 of menu m + 1.
struct BbsStatistics {
  std::string BbsName;    // data line A, first 20 characters
  std::string SysopName;  // data line B, first 20 characters
  std::string PostTime;   // the message header's fields
  std::string PostDate;
  std::string Addressee;
  std::string Sender;
  std::string Subject;
  int32_t SecurityLevel = 0;
  std::array<int16_t, kStatisticsOptions> OptionCounts{};
  std::array<std::array<int16_t, kStatisticsEntries>, kStatisticsMenus> EntryCounts{};
};

// Group 0: the ten option totals; groups 1 to 5: the entry totals of menus 1 to 5. Sums over
// the records of one reading; additions wrap at 16 bits.
struct StatisticsTotals {
  std::array<std::array<int16_t, kStatisticsEntries>, kStatisticsMenus + 1> groups{};
};

// The outcome of a reading: records 1 to count (records[0] is record 1) and the totals.
struct StatisticsBook {
  std::array<BbsStatistics, kStatisticsCapacity> records;
  int count = 0;
  StatisticsTotals totals;
};

// The program's statistics, kept for the whole run; every reading refills it.
StatisticsBook& TheStatistics();

// The five options in the order they are shown, with the names that reports for scripts
// give them, the viewer's captions and the statistics page's titles: door entries, messages
// sent, orders sent, order downloads (option 5) and downloads (option 4). Options 6 to 10
// count nothing.
struct ShownOption {
  int option;  // 1 to 10
  std::string_view name;
  std::string_view caption;
  std::string_view title;
};
inline constexpr std::array<ShownOption, 5> kShownOptions = {{
    {1, "door_entries", "Door Entry's    :", "Door entries"},
    {2, "messages_sent", "Messages send   :", "Messages sent"},
    {3, "orders_sent", "Orders send     :", "Orders sent"},
    {5, "order_downloads", "Order Downloads :", "Order downloads"},
    {4, "downloads", "Downloads       :", "Downloads"},
}};
inline constexpr int kFirstUnusedOption = 6;

// A counter as the viewer and the reports show it: the stored 16 bits read unsigned.
inline uint16_t ShownCount(int16_t count) { return static_cast<uint16_t>(count); }
// The count of shown option `o` among ten option counts (a record's OptionCounts, or group
// 0 of the totals), read unsigned.
inline uint16_t ShownOptionCount(const std::array<int16_t, kStatisticsOptions>& options, const ShownOption& o) {
  return ShownCount(options[static_cast<size_t>(o.option - 1)]);
}

// The captions of the five menus.
inline constexpr std::array<std::string_view, kStatisticsMenus> kMenuLabels = {
    "Hoofdmenu :", "Submenu 1 :", "Submenu 2 :", "Submenu 3 :", "Submenu 4 :"};

// The nine data lines A to I of one report.
using StatisticsLines = std::array<std::string, 9>;

// Picks the data lines out of a report's text (lines of 79 columns, kludges included).
// With a first line that is a control line (character 1), "Kade.cfg" has its data in lines
// 6 to 14 and "Statistics Total" in lines 9 to 17; without, in lines 5 to 13 and 1 to 9.
// Lines the text does not have stay empty.
StatisticsLines CaptureStatisticsLines(const MessageText& text, std::string_view subject);

// Converts data lines C to I into `record`'s security level and counters and adds the
// counters to `totals`. A number is the text up to the next "*" (or the line's end);
// leading blanks are skipped, anything that is not a whole number counts 0, and counters
// keep the low 16 bits.
void ParseStatisticsBlock(const StatisticsLines& lines, BbsStatistics& record, StatisticsTotals& totals);

// Reads the reports of `firmBoard` in the message base at `messageBasePath` into `book`:
// all records and totals are cleared first. `announce` runs first (the viewer draws its
// progress box there, the batch command writes a line). Returns false when the board holds
// no live message at all. File errors are run-time errors; the base is closed either way.
bool ReadStatistics(StatisticsBook& book, uint8_t firmBoard, std::string_view messageBasePath,
                    const std::function<void()>& announce = {});

// What the viewer shows of record `record` (1 to count) and menu `menu` (1 to 5): the
// dialog's transfer record, every text cut to its field's length.
struct StatisticsRow {
  std::string screenName;  // 8
  std::string entryCount;  // 5
  std::string total;       // 5
};
struct StatisticsData {
  std::string menuCaption;  // 12
  std::string menuName;     // 8
  std::array<StatisticsRow, kStatisticsEntries> rows;
  std::string recordNumber;  // 3: record numbers up to 100 in full
  std::string bbsName;       // 20
  std::string sysopName;     // 20
  std::string security;      // 20
  std::string dateTime;      // 20: post date "/" post time
  std::string doorEntries;   // 5 each, the options of kShownOptions in order
  std::string messagesSent;
  std::string ordersSent;
  std::string orderDownloads;
  std::string downloads;
};
StatisticsData ShowStatisticsRecord(const StatisticsBook& book, const ControlRecord& control, int record, int menu);

}  // namespace kade
