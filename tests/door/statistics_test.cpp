// Reading the door's statistics reports from message bases built byte by byte.
#include "door/statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/controlfile.h"
#include "door/msgbase.h"
#include "platform/runtime/runtime.h"
#include "tests/support/test_support.h"
#include "tools/hudson_writer.h"

namespace kade {
namespace {

// Add posts to this board by default and Read reads it; the tests use board 3 for messages that
// must stay out.
constexpr uint8_t kFirmBoard = 7;

// The defaults make a complete report whose counts tell their place: option n is n and menu line n
// holds n ten times, so a line or column taken from the wrong spot changes a checked value.
struct Report {
  std::string bbs = "Kade Central BBS";
  std::string sysop = "Mara Jensen";
  std::string security = "100*";
  std::string options = "1*2*3*4*5*6*7*8*9*10*";
  std::vector<std::string> menus = {"1*1*1*1*1*1*1*1*1*1*", "2*2*2*2*2*2*2*2*2*2*", "3*3*3*3*3*3*3*3*3*3*",
                                    "4*4*4*4*4*4*4*4*4*4*", "5*5*5*5*5*5*5*5*5*5*"};
  bool controlLine = true;
  std::string subject = "Kade.cfg";
};

// These nine lines keep the order of StatisticsLines: name, sysop and security at 0 to 2, the
// options at 3 and the menus at 4 to 8.
std::vector<std::string> DataLines(const Report& r) {
  std::vector<std::string> lines = {r.bbs, r.sysop, r.security, r.options};
  lines.insert(lines.end(), r.menus.begin(), r.menus.end());
  return lines;
}

// A report's text the way the door writes it.
std::string ReportText(const Report& r) {
  std::vector<std::string> lines;
  if (r.controlLine) lines.push_back("\x01MSGID: 2:280/1 1a2b3c4d");
  if (r.subject == "Kade.cfg") {
    // Up to the data: 5 lines with a control line (data in lines 6 to 14), else 4.
    while (lines.size() < (r.controlLine ? 5u : 4u))
      lines.push_back("KadeDoor statistics " + std::to_string(lines.size()));
    for (const std::string& d : DataLines(r)) lines.push_back(d);
    lines.push_back("--- KadeDoor v2.0");
    lines.push_back(" * Origin: " + r.bbs);
  } else {
    while (r.controlLine && lines.size() < 8u) lines.push_back("\x01PATH: 280/1");
    for (const std::string& d : DataLines(r)) lines.push_back(d);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r";
  return text;
}

MessageText AsText(const std::string& text) {
  MessageText t;
  // The cuts ignore line ends, so a line can run over two pieces. In the default report with a
  // control line, the last menu line starts at offset 253 and is split after its first two
  // characters.
  for (size_t at = 0; at < text.size(); at += 255) t.pieces.push_back(text.substr(at, 255));
  return t;
}

class StatisticsTest : public ::testing::Test {
 protected:
  // The sysop is also the sender, so r.sysop fills both a data line and a header field. The order
  // of the calls matters: the report added last counts as the newest.
  void Add(const Report& r, uint8_t board = kFirmBoard, std::string date = "12-01-26") {
    hudson::Message m;
    m.board = board;
    m.subject = r.subject;
    m.from = r.sysop;
    m.to = "Kade Firm";
    m.date = std::move(date);
    m.time = "18:45";
    m.text = ReportText(r);
    base_.Add(m);
  }
  void AddOther(uint8_t board, std::string subject, std::string text = "Hello\r") {
    hudson::Message m;
    m.board = board;
    m.subject = std::move(subject);
    m.text = std::move(text);
    base_.Add(m);
  }
  // Saving comes first because ReadStatistics works on the files in the directory, not on base_. A
  // message added after one Read is seen by the next.
  bool Read() {
    base_.Save(dir_.path());
    return ReadStatistics(book_, kFirmBoard, dir_.path());
  }

  test::TempDir dir_;
  hudson::Writer base_;
  StatisticsBook book_;
};

// ---- The capture rule ----------------------------------------------------------------------

TEST(CaptureStatisticsLines, FindsTheBlockByTheSubjectAndTheFirstLine) {
  for (bool control : {true, false}) {
    for (const char* subject : {"Kade.cfg", "Statistics Total"}) {
      Report r;
      r.controlLine = control;
      r.subject = subject;
      StatisticsLines lines = CaptureStatisticsLines(AsText(ReportText(r)), subject);
      std::vector<std::string> expected = DataLines(r);
      EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), expected)
          << subject << (control ? " with" : " without") << " a control line";
    }
  }
}

TEST(CaptureStatisticsLines, LineNumbersCountFromTheFirstLineOfTheText) {
  std::string text;
  // Each line carries its own number, so the captured text itself tells which lines were taken.
  for (int i = 1; i <= 20; ++i) text += "L" + std::to_string(i) + "\r";
  auto capture = [&](const std::string& t, const char* subject) {
    StatisticsLines lines = CaptureStatisticsLines(AsText(t), subject);
    return lines[0] + ".." + lines[8];
  };
  EXPECT_EQ(capture(text, "Kade.cfg"), "L5..L13");
  EXPECT_EQ(capture(text, "Statistics Total"), "L1..L9");
  EXPECT_EQ(capture("\x01" + text, "Kade.cfg"), "L6..L14");
  EXPECT_EQ(capture("\x01" + text, "Statistics Total"), "L9..L17");
  // A short message leaves the missing data lines empty.
  StatisticsLines lines = CaptureStatisticsLines(AsText("L1\rL2\rL3\r"), "Statistics Total");
  EXPECT_EQ(lines[2], "L3");
  EXPECT_EQ(lines[3], "");
}

// ---- Numbers -------------------------------------------------------------------------------

TEST(ParseStatisticsBlock, ConvertsTheNumbersOfTheDataLines) {
  struct Case {
    std::string line;
    std::vector<int16_t> counts;
  };
  // A count ends at its star, but the last one may do without, as the 9 shows. 70000 keeps 70000 -
  // 65536 = 4464 and 65535 becomes -1. Missing counts are 0 and those past the tenth are dropped.
  std::vector<Case> cases = {
      {"3*4*5*6*7*0*0*0*0*0*", {3, 4, 5, 6, 7, 0, 0, 0, 0, 0}},
      {"  12*+3*-5*", {12, 3, -5, 0, 0, 0, 0, 0, 0, 0}},                // leading blanks, signs, a short line
      {"12 *x*1.5**9", {0, 0, 0, 0, 9, 0, 0, 0, 0, 0}},                 // not whole numbers count 0
      {"70000*65535*32768*", {4464, -1, -32768, 0, 0, 0, 0, 0, 0, 0}},  // low 16 bits
      {"99999999999*1*", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},               // beyond 32 bits
      {"1*2*3*4*5*6*7*8*9*10*11*12*", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    StatisticsLines lines;
    // One text serves as the options and as the last menu, to show that both are converted alike.
    // In the totals, group 0 takes the options and group m + 1 takes EntryCounts[m], hence group 5
    // below.
    lines[3] = c.line;
    lines[8] = c.line;
    BbsStatistics record;
    // Fresh totals for each case start at zero, so after one block they must equal the record's
    // own counts.
    StatisticsTotals totals;
    ParseStatisticsBlock(lines, record, totals);
    std::vector<int16_t> options(record.OptionCounts.begin(), record.OptionCounts.end());
    std::vector<int16_t> submenu4(record.EntryCounts[4].begin(), record.EntryCounts[4].end());
    EXPECT_EQ(options, c.counts) << c.line;
    EXPECT_EQ(submenu4, c.counts) << c.line;
    EXPECT_EQ(totals.groups[0], record.OptionCounts) << c.line;
    EXPECT_EQ(totals.groups[5], record.EntryCounts[4]) << c.line;
  }
  // The level has 32 bits, so 2147483647 stays whole where a count would be cut to 16. Text after
  // the first star is ignored, and text without a number gives 0.
  struct Security {
    std::string line;
    int32_t level;
  };
  for (const Security& s : std::vector<Security>{
           {"100*", 100}, {"100", 100}, {" -20*x", -20}, {"2147483647*", 2147483647}, {"abc*", 0}, {"", 0}}) {
    StatisticsLines lines;
    lines[2] = s.line;
    BbsStatistics record;
    StatisticsTotals totals;
    ParseStatisticsBlock(lines, record, totals);
    EXPECT_EQ(record.SecurityLevel, s.level) << s.line;
  }
}

// ---- Reading -------------------------------------------------------------------------------

TEST_F(StatisticsTest, TakesTheNewestReportOfEachSysop) {
  // If this older report were added in as well, the first options total below would be 1 + 1 + 50
  // = 52 instead of 2.
  Report old;
  old.options = "50*50*50*50*50*50*50*50*50*50*";
  Add(old, kFirmBoard, "11-01-26");
  Report other;
  other.bbs = "The Harbour BBS";
  other.sysop = "Jo Lindqvist";
  other.subject = "Statistics Total";
  other.controlLine = false;
  other.security = "20";
  Add(other);
  AddOther(kFirmBoard, "Order 17");                        // other subjects are skipped
  AddOther(kFirmBoard, "kade.cfg", ReportText(Report{}));  // the subject is case-sensitive
  AddOther(3, "Kade.cfg", ReportText(Report{}));           // another board
  Report newer;
  newer.controlLine = false;
  Add(newer, kFirmBoard, "12-20-26");
  ASSERT_TRUE(Read());

  // Records run from the newest message back: the second report of Mara Jensen takes record 0, and
  // her first one finds her name already in the book.
  ASSERT_EQ(book_.count, 2);
  const BbsStatistics& first = book_.records[0];
  EXPECT_EQ(first.SysopName, "Mara Jensen");
  EXPECT_EQ(first.BbsName, "Kade Central BBS");
  EXPECT_EQ(first.PostDate, "12-20-26");
  EXPECT_EQ(first.PostTime, "18:45");
  EXPECT_EQ(first.Sender, "Mara Jensen");
  EXPECT_EQ(first.Addressee, "Kade Firm");
  EXPECT_EQ(first.Subject, "Kade.cfg");
  EXPECT_EQ(first.SecurityLevel, 100);
  EXPECT_EQ(first.OptionCounts[9], 10);
  EXPECT_EQ(first.EntryCounts[4][0], 5);
  const BbsStatistics& second = book_.records[1];
  EXPECT_EQ(second.BbsName, "The Harbour BBS");
  EXPECT_EQ(second.Subject, "Statistics Total");
  EXPECT_EQ(second.SecurityLevel, 20);
  // Totals hold the newer report of Mara Jensen only.
  EXPECT_EQ(book_.totals.groups[0][0], 2);
  EXPECT_EQ(book_.totals.groups[0][9], 20);
  // Group 3 belongs to the third menu line, which holds 3 in each place, so two reports give 3 + 3
  // = 6.
  EXPECT_EQ(book_.totals.groups[3][4], 6);
  EXPECT_FALSE(MessageBaseIsOpen());
}

TEST_F(StatisticsTest, AReportWithoutASysopIsNeverTaken) {
  // An empty sysop line and a missing one must end alike. The reading itself still succeeds, since
  // the board does have messages.
  Report noSysop;
  noSysop.sysop = "";
  Add(noSysop);
  // A report that ends before its sysop line.
  base_.Add(hudson::Message{kFirmBoard, 0, "All", "X", "Statistics Total", "12-01-26", "10:00", "Only a name\r", {}});
  ASSERT_TRUE(Read());
  EXPECT_EQ(book_.count, 0);
  EXPECT_EQ(book_.totals.groups, StatisticsTotals{}.groups);
}

TEST_F(StatisticsTest, TakesAtMost100SysopsTheNewestFirst) {
  for (int i = 0; i < 101; ++i) {
    Report r;
    r.sysop = "Sysop " + std::to_string(i);
    r.bbs = "BBS " + std::to_string(i);
    // Report i counts i, so the sum tells which reports were taken: leaving out Sysop 100 instead
    // of Sysop 0 would give 4950, not 5050.
    r.options = std::to_string(i) + "*";
    Add(r);
  }
  ASSERT_TRUE(Read());
  EXPECT_EQ(book_.count, 100);
  EXPECT_EQ(book_.records[0].SysopName, "Sysop 100");
  EXPECT_EQ(book_.records[99].SysopName, "Sysop 1");
  // 1 + 2 + ... + 100: the oldest report (Sysop 0) is not read; the sum wraps at 16 bits
  // only beyond 32767.
  EXPECT_EQ(book_.totals.groups[0][0], 5050);
}

TEST_F(StatisticsTest, TotalsWrapAt16Bits) {
  for (int i = 0; i < 3; ++i) {
    Report r;
    r.sysop = "Sysop " + std::to_string(i);
    r.options = "30000*";
    Add(r);
  }
  ASSERT_TRUE(Read());
  // 90000 - 65536 leaves 24464. The cast compares the 16 bits as an unsigned number, whatever sign
  // the counter gives them.
  EXPECT_EQ(static_cast<uint16_t>(book_.totals.groups[0][0]), 90000 % 65536);
}

TEST_F(StatisticsTest, ABoardWithoutMessagesFailsAndOneWithoutReportsTakesNone) {
  AddOther(3, "Kade.cfg", ReportText(Report{}));
  EXPECT_FALSE(Read());
  EXPECT_EQ(book_.count, 0);

  // One message of another subject on the board is enough to turn failure into success with no
  // records; the reports on board 3 still count for nothing.
  AddOther(kFirmBoard, "Hello");
  Report r;
  Add(r, 3);
  EXPECT_TRUE(Read());
  EXPECT_EQ(book_.count, 0);
}

TEST_F(StatisticsTest, EveryReadingStartsAfresh) {
  Add(Report{});
  ASSERT_TRUE(Read());
  ASSERT_EQ(book_.count, 1);
  test::WriteFile(dir_.File("MSGIDX.BBS"), "");
  test::WriteFile(dir_.File("MSGHDR.BBS"), "");
  // Calling Read here would save base_ again and undo the emptied index and header files.
  EXPECT_FALSE(ReadStatistics(book_, kFirmBoard, dir_.path()));
  EXPECT_EQ(book_.count, 0);
  EXPECT_EQ(book_.records[0].SysopName, "");
  EXPECT_EQ(book_.totals.groups[0][0], 0);
}

TEST_F(StatisticsTest, ADamagedTextEndsAsARunTimeErrorAndClosesTheBase) {
  Add(Report{});
  base_.Save(dir_.path());
  // The report has 320 characters and needs two text blocks of 256 bytes. 300 bytes hold the first
  // block and only 44 bytes of the second, so reading the text breaks off midway.
  test::WriteFile(dir_.File("MSGTXT.BBS"), base_.Txt().substr(0, 300));
  EXPECT_THROW(ReadStatistics(book_, kFirmBoard, dir_.path()), RunError);
  EXPECT_FALSE(MessageBaseIsOpen());
}

// ---- What the viewer shows -----------------------------------------------------------------

TEST_F(StatisticsTest, ShowsTheOptionsInTheirOrderAndTheMenusBesideTheirScreens) {
  Report r;
  r.options = "3*4*5*6*7*0*0*0*0*0*";
  // 65535 is held as -1 in 16 bits but must be shown as 65535, both as the count and as the total.
  r.menus[2] = "9*8*7*6*5*4*3*2*1*65535*";
  r.security = "-3*";
  Add(r);
  ASSERT_TRUE(Read());
  ControlRecord control;
  // Menus, entries and records are numbered from 1 here, while r.menus starts at 0: menu 3 shows
  // r.menus[2], and its caption says Submenu 2 because menu 1 is the main menu.
  control.SetMenuName(3, "FILES");
  for (int e = 1; e <= 10; ++e) control.SetScreenName(3, e, "SCREEN" + std::to_string(e));

  StatisticsData data = ShowStatisticsRecord(book_, control, 1, 3);
  EXPECT_EQ(data.doorEntries, "    3");
  EXPECT_EQ(data.messagesSent, "    4");
  EXPECT_EQ(data.ordersSent, "    5");
  // The fourth count is the downloads and the fifth the order downloads, so the 7 belongs here and
  // the 6 on the next line.
  EXPECT_EQ(data.orderDownloads, "    7");
  EXPECT_EQ(data.downloads, "    6");
  EXPECT_EQ(data.menuCaption, "Submenu 2 :");
  EXPECT_EQ(data.menuName, "FILES");
  EXPECT_EQ(data.rows[0].screenName, "SCREEN1");
  EXPECT_EQ(data.rows[9].screenName, "SCREEN10");
  EXPECT_EQ(data.rows[0].entryCount, "    9");
  EXPECT_EQ(data.rows[9].entryCount, "65535");
  EXPECT_EQ(data.rows[9].total, "65535");
  EXPECT_EQ(data.recordNumber, "1");
  EXPECT_EQ(data.bbsName, "Kade Central BBS");
  EXPECT_EQ(data.sysopName, "Mara Jensen");
  EXPECT_EQ(data.security, "-3");
  EXPECT_EQ(data.dateTime, "12-01-26/18:45");
  EXPECT_EQ(ShowStatisticsRecord(book_, control, 1, 1).menuCaption, "Hoofdmenu :");
}

}  // namespace
}  // namespace kade
