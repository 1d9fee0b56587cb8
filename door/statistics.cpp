/*
 * Gathers the door's usage reports from one message board into a StatisticsBook and lays out
 * single records for display. ReadStatistics clears the book, opens the message base and lets Scan
 * walk the board from newest to oldest. For a message with a report subject, Scan cuts nine data
 * lines out of the text and parses them into the next free record, adding to the totals in the
 * same pass, so the totals cover just the reports that were kept. ShowStatisticsRecord works on
 * the filled book alone.
 */
#include "door/statistics.h"

#include <algorithm>

#include "common/utils.h"
#include "door/config.h"
#include "door/controlfile.h"
#include "door/msgbase.h"
#include "platform/runtime/runtime.h"

namespace kade {

namespace {

// Numbers in a data line are looked for up to this position.
constexpr size_t kFieldLimit = 98;

// The text from `pos` up to the next "*" (or the line's end), and where the next one starts.
std::string_view NextField(std::string_view line, size_t& pos) {
  size_t star = line.find('*', pos);
  // With "12*7*" the calls give "12", "7" and then empty fields, as pos stays at the line's end. A
  // star beyond the limit still moves pos on, but the field is cut at the limit.
  size_t end = std::min({star, line.size(), kFieldLimit});
  std::string_view field = pos < end ? line.substr(pos, end - pos) : std::string_view{};
  pos = star == std::string_view::npos ? line.size() : star + 1;
  return field;
}

int32_t NumberOf(std::string_view text) {
  int32_t value = 0;
  return ConfigTextToInteger(text, value) ? value : 0;
}

int16_t Low16(int32_t value) { return static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFF); }

void AddWrapping(int16_t& total, int16_t value) {
  // Adding as unsigned makes the wrap well defined: 40000 and 30000 give 70000, stored as 4464.
  total = static_cast<int16_t>(static_cast<uint16_t>(total) + static_cast<uint16_t>(value));
}

std::string Cut(std::string_view text, size_t max) { return std::string(text.substr(0, max)); }

bool IsReportSubject(std::string_view subject) {
  return subject == kSubjectKadeCfg || subject == kSubjectStatisticsTotal;
}

// Takes the newest report of each sysop, from message `n` of the board backwards.
void Scan(StatisticsBook& book, int32_t n) {
  std::array<std::string, kStatisticsCapacity> takenSysops;
  int j = 1;
  MsgHdrRecord header;
  while (n >= 0 && j <= kStatisticsCapacity) {
    PollSignals();
    ReadMessageHeader(n, header);
    std::string subject = header.subject();
    if (IsReportSubject(subject)) {
      MessageText text = ReadMessageText(header);
      StatisticsLines lines = CaptureStatisticsLines(text, subject);
      FreeMessageText(text);
      // An empty sysop line always matches a slot not taken yet, so it is never taken.
      if (std::find(takenSysops.begin(), takenSysops.end(), lines[1]) == takenSysops.end()) {
        BbsStatistics& record = book.records[static_cast<size_t>(j - 1)];
        ParseStatisticsBlock(lines, record, book.totals);
        record.BbsName = Cut(lines[0], kStatBbsNameLength);
        record.SysopName = Cut(lines[1], kStatSysopNameLength);
        record.PostDate = header.postDate();
        record.PostTime = header.postTime();
        record.Sender = header.sender();
        record.Addressee = header.addressee();
        record.Subject = subject;
        // The whole line is remembered, not the 20 characters kept in the record, so sysop lines
        // that differ only after character 20 count as two reporters.
        takenSysops[static_cast<size_t>(j - 1)] = lines[1];
        book.count = j;
        ++j;
      }
    }
    // Leaving here spares a search of the index for a message that would not be used.
    if (j > kStatisticsCapacity) break;
    n = FindPreviousMessage(n);
  }
}

}  // namespace

StatisticsBook& TheStatistics() {
  static StatisticsBook book;
  return book;
}

StatisticsLines CaptureStatisticsLines(const MessageText& text, std::string_view subject) {
  const bool kadeCfg = subject == kSubjectKadeCfg;
  StatisticsLines lines;
  int c = 1;
  int last = 17;  // L: where the block ends, moved up when the text has no control line
  ForEachTextLine(
      text,
      [&](const std::string& line) {
        if (c == 1 && (line.empty() || line[0] != '\x01')) last = kadeCfg ? 16 : 9;
        const int first = kadeCfg ? last - 11 : last - 8;
        if (c >= first && c < first + 9) lines[static_cast<size_t>(c - first)] = line;
        ++c;
        return kadeCfg ? c == last : c == last + 1;
      },
      kStatisticsLineWidth, true);
  return lines;
}

void ParseStatisticsBlock(const StatisticsLines& lines, BbsStatistics& record, StatisticsTotals& totals) {
  size_t pos = 0;
  record.SecurityLevel = NumberOf(NextField(lines[2], pos));
  for (int row = 0; row < 1 + kStatisticsMenus; ++row) {
    const std::string& line = lines[static_cast<size_t>(3 + row)];
    // Row 0 is data line D, rows 1 to 5 are E to I. One loop serves both arrays because
    // kStatisticsOptions and kStatisticsEntries are both 10; they must stay equal.
    int16_t* counts = row == 0 ? record.OptionCounts.data() : record.EntryCounts[static_cast<size_t>(row - 1)].data();
    pos = 0;
    for (int k = 0; k < kStatisticsEntries; ++k) {
      counts[k] = Low16(NumberOf(NextField(line, pos)));
      AddWrapping(totals.groups[static_cast<size_t>(row)][static_cast<size_t>(k)], counts[k]);
    }
  }
}

bool ReadStatistics(StatisticsBook& book, uint8_t firmBoard, std::string_view messageBasePath,
                    const std::function<void()>& announce) {
  if (announce) announce();
  book.records.fill(BbsStatistics{});
  book.count = 0;
  book.totals = StatisticsTotals{};
  // No base may be open at this point, since opening does nothing then and the path would be
  // ignored.
  OpenMessageBase(messageBasePath);
  bool found = false;
  try {
    int32_t n = FindLastMessage(firmBoard);
    found = n >= 0;
    if (found) Scan(book, n);
  } catch (...) {
    // An error raised while closing would replace the one being rethrown, so checking is off for
    // the close.
    IoCheckingOff off;
    CloseMessageBase();
    throw;
  }
  CloseMessageBase();
  return found;
}

StatisticsData ShowStatisticsRecord(const StatisticsBook& book, const ControlRecord& control, int record, int menu) {
  // The limit is the capacity, not book.count: a number past the count shows a cleared record with
  // zero counters.
  record = std::clamp(record, 1, kStatisticsCapacity);
  menu = std::clamp(menu, 1, kStatisticsMenus);
  const BbsStatistics& r = book.records[static_cast<size_t>(record - 1)];
  const auto m = static_cast<size_t>(menu - 1);
  StatisticsData data;
  data.menuCaption = Cut(kMenuLabels[m], 12);
  data.menuName = Cut(control.MenuName(menu), kMenuNameLength);
  for (int e = 1; e <= kStatisticsEntries; ++e) {
    StatisticsRow& row = data.rows[static_cast<size_t>(e - 1)];
    row.screenName = Cut(control.ScreenName(menu, e), kScreenNameLength);
    row.entryCount = PadNumber5(ShownCount(r.EntryCounts[m][static_cast<size_t>(e - 1)]));
    row.total = PadNumber5(ShownCount(book.totals.groups[m + 1][static_cast<size_t>(e - 1)]));
  }
  data.recordNumber = std::to_string(record);
  data.bbsName = r.BbsName;
  data.sysopName = r.SysopName;
  data.security = Cut(NumberText(r.SecurityLevel), 20);
  data.dateTime = Cut(r.PostDate + "/" + r.PostTime, 20);
  // These targets must follow the order of kShownOptions, where order downloads (5) come before
  // downloads (4).
  std::string* options[] = {&data.doorEntries, &data.messagesSent, &data.ordersSent, &data.orderDownloads,
                            &data.downloads};
  for (size_t i = 0; i < kShownOptions.size(); ++i)
    *options[i] = PadNumber5(ShownOptionCount(r.OptionCounts, kShownOptions[i]));
  return data;
}

}  // namespace kade
