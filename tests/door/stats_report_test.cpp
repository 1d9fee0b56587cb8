// The statistics report of `kademgr stats`: its text and JSON forms, and the batch command
// (text, JSON and HTML) run as a program on a door folder built in the test.
#include "door/stats_report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/config.h"
#include "door/controlfile.h"
#include "door/statistics.h"
#include "engine/dates.h"
#include "platform/dos/dos.h"
#include "tests/support/test_support.h"
#include "tools/hudson_writer.h"

namespace kade {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

StatisticsBook SampleBook() {
  StatisticsBook book;
  book.count = 2;
  BbsStatistics& a = book.records[0];
  a.BbsName = "Kade \"Central\" BBS";
  a.SysopName = "Mara\x1b[2J Jensen";  // an escape sequence hidden in a report
  a.SecurityLevel = -7;
  a.PostDate = "12-20-26";
  a.PostTime = "21:40";
  a.Sender = "Mara Jensen";
  a.Addressee = "Kade Trading";
  a.Subject = "Kade.cfg";
  a.OptionCounts = {3, 4, 5, 6, 7, 0, 0, 0, 0, -1};
  a.EntryCounts[0][0] = 11;
  a.EntryCounts[4][9] = 12;
  book.records[1].BbsName = "Caf\x82 BBS";  // CP437 e acute
  book.records[1].SysopName = "Jo";
  book.totals.groups[0] = {3, 4, 5, 6, 7, 0, 0, 0, 0, -1};
  book.totals.groups[5][9] = 12;
  return book;
}

ControlRecord SampleControl() {
  ControlRecord control;
  control.SetFirmName("Kade Trading Company");
  control.SetFirmManager("Anna Verbeek");
  control.SetMenuName(1, "MAIN");
  control.SetScreenName(1, 1, "WELCOME");
  control.SetScreenName(5, 10, "DRIVERS");
  return control;
}

TEST(JsonString, EscapesQuotesBackslashesAndShowsControlBytesAsGlyphs) {
  EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(JsonString("\x1b[2J"), "\"\xe2\x86\x90[2J\"");  // ESC is the arrow glyph
  EXPECT_EQ(JsonString("Caf\x82"), "\"Caf\xc3\xa9\"");
  // No byte of any text reaches the output as a control character.
  for (int b = 0; b < 256; ++b) {
    std::string out = JsonString(std::string(1, static_cast<char>(b)));
    for (char c : out) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << "byte " << b;
  }
}

TEST(StatisticsReport, TextShowsEveryBbsAndTheTotals) {
  std::string text = StatisticsReportText(SampleBook(), SampleControl());
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  for (const char* part :
       {"Firm-Name     : Kade Trading Company\n", "Reports       : 2\n", "BBS 1 of 2\n",
        "BBS           : Kade \"Central\" BBS\n", "Sysop         : Mara\xe2\x86\x90[2J Jensen\n",
        "Security      : -7\n", "Date/Time     : 12-20-26/21:40\n", "Door Entry's    :     3\n",
        "Order Downloads :     7\n", "Downloads       :     6\n", "BBS           : Caf\xc3\xa9 BBS\n",
        "Totals of 2 BBSes\n", "    Hoofdmenu :    Submenu 1 :    Submenu 2 :    Submenu 3 :    Submenu 4 :\n",
        "    MAIN\n", "01  WELCOME     11 "}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
  }
  // Entry 10 of submenu 4 sits in the last column, within 79 columns.
  std::string row10 = "10               0              0              0              0 DRIVERS     12\n";
  EXPECT_NE(text.find(row10), std::string::npos) << text;
  EXPECT_LE(row10.size() - 1, 79u);
}

TEST(StatisticsReport, JsonNamesWhatItCounts) {
  ControlRecord control = SampleControl();
  control.SetEntryKey(1, 1, 'W');
  control.SetEntryKey(5, 10, '&');
  std::string json = StatisticsReportJson(SampleBook(), control);
  EXPECT_EQ(json.find('\x1b'), std::string::npos);
  EXPECT_EQ(json.find(" :\""), std::string::npos) << "no display labels: " << json;
  for (const char* part :
       {"{\n  \"version\": 2,\n  \"firm\": {\"name\": \"Kade Trading Company\", \"manager\": \"Anna Verbeek\"},\n"
        "  \"count\": 2,\n",
        "\"bbs\": \"Kade \\\"Central\\\" BBS\",", "\"security\": -7,", "\"posted\": \"2026-12-20T21:40\",",
        "\"from\": \"Mara Jensen\",", "\"to\": \"Kade Trading\",", "\"subject\": \"Kade.cfg\",",
        // Option 5 is the order downloads, option 4 the downloads; 6 to 10 apart.
        "\"options\": {\"door_entries\": 3, \"messages_sent\": 4, \"orders_sent\": 5, \"order_downloads\": 7, "
        "\"downloads\": 6},\n      \"unused_options\": [0, 0, 0, 0, 65535],",
        "{\"name\": \"MAIN\", \"entries\": [\n          {\"screen\": \"WELCOME\", \"key\": \"W\", \"count\": 11},\n"
        "          {\"screen\": null, \"key\": null, \"count\": 0},",
        "{\"screen\": \"DRIVERS\", \"key\": \"&\", \"count\": 12}\n        ]}\n      ]\n    },",
        "\"posted\": null,",  // the second record has no header date
        "\"totals\": {\n    \"options\": {\"door_entries\": 3,",
        "{\"screen\": \"DRIVERS\", \"key\": \"&\", \"count\": 12}\n      ]}\n    ]\n  }\n}\n"}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\nin\n" << json;
  }
  StatisticsBook empty;
  std::string none = StatisticsReportJson(empty, SampleControl());
  EXPECT_NE(none.find("\"count\": 0,\n  \"records\": [],"), std::string::npos) << none;
}

TEST(IsoPostedDate, ReadsTheHeadersDateAndTime) {
  SetCurrentCentury("20");
  const int thisYear = dos::Now().year;
  char ahead[9], behind[9];
  std::snprintf(ahead, sizeof ahead, "01-02-%02d", (thisYear + 2) % 100);
  std::snprintf(behind, sizeof behind, "01-02-%02d", (thisYear + 1) % 100);
  struct Case {
    std::string date, time, iso;
  } cases[] = {
      {"12-20-26", "21:40", "2026-12-20T21:40"},
      {"02-29-28", "00:00", "2028-02-29T00:00"},
      {"12-20-26", "24:00", "2026-12-20"},  // no time of day: the date alone
      {"12-20-26", "", "2026-12-20"},
      {"12-20-26", "9:40 ", "2026-12-20"},
      {"02-30-26", "21:40", ""},  // no such day
      {"13-01-26", "21:40", ""},
      {"12/20/26", "21:40", ""},
      {"12-20-2", "21:40", ""},
      {"", "", ""},
      // More than a year ahead of today is the century before.
      {behind, "", std::to_string(2000 + (thisYear + 1) % 100) + "-01-02"},
      {ahead, "", std::to_string(1900 + (thisYear + 2) % 100) + "-01-02"},
  };
  for (const Case& c : cases) EXPECT_EQ(IsoPostedDate(c.date, c.time), c.iso) << c.date << " " << c.time;
  SetCurrentCentury("");
}

// ---- The batch command --------------------------------------------------------------------

class StatsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    door_ = dir_.File("door");
    base_ = dir_.File("msgbase");
    std::system(("mkdir -p " + door_ + " " + base_).c_str());
    WriteFile(door_ + "/KADEMGR.TVR", ReadFile(test::BinDir() + "/KADEMGR.TVR"));
  }

  void WriteConfigFile(const std::string& messageBase) {
    ConfigRecord config;
    config.firmAreaBoard = 10;
    config.messageBasePath = messageBase;
    WriteFile(door_ + "/KADE.CFG", FormatConfig(config));
  }

  void WriteControlFile() {
    ControlRecord control = SampleControl();
    SaveControlFile(control, door_ + "/KADE.CTL");
  }

  void WriteBase() {
    hudson::Writer base;
    hudson::Message m;
    m.board = 10;
    m.subject = "Statistics Total";
    m.text = "Kade Central BBS\rMara Jensen\r100*\r3*4*5*6*7*\r1*2*\r\r\r\r9*\r";
    base.Add(m);
    base.Save(base_);
  }

  // Runs kademgr with `args` in the door folder; returns the exit code.
  int Run(const std::string& args, const std::string& drives = "") {
    std::string command = "cd '" + door_ + "' && KADE_DRIVES='" + drives + "' '" + test::BinDir() + "/kademgr' " +
                          args + " >'" + dir_.File("out") + "' 2>'" + dir_.File("err") + "' </dev/null";
    int status = std::system(command.c_str());
    out_ = ReadFile(dir_.File("out"));
    err_ = ReadFile(dir_.File("err"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir dir_;
  std::string door_, base_, out_, err_;
};

TEST_F(StatsCommandTest, EachMissingFileIsNamedAndFails) {
  WriteConfigFile(base_);
  EXPECT_EQ(Run("stats"), 1);
  EXPECT_NE(err_.find("KADE.CTL"), std::string::npos) << err_;
  WriteControlFile();
  EXPECT_EQ(Run("stats"), 1);
  EXPECT_NE(err_.find("MSGTXT.BBS"), std::string::npos) << err_;
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(test::Exists(base_ + "/MSGINFO.BBS"));  // nothing was created
}

TEST_F(StatsCommandTest, PrintsTheReportsAsTextOrJson) {
  WriteConfigFile(base_);
  WriteControlFile();
  WriteBase();
  ASSERT_EQ(Run("stats -v"), 0) << err_;
  EXPECT_NE(out_.find("Sysop         : Mara Jensen\n"), std::string::npos) << out_;
  EXPECT_NE(out_.find("Downloads       :     6\n"), std::string::npos) << out_;
  EXPECT_NE(err_.find(" kademgr: Reading"), std::string::npos)
      << "the progress line goes to stderr, with the time: " << err_;
  EXPECT_EQ(out_.find("Reading"), std::string::npos) << out_;
  ASSERT_EQ(Run("stats --json"), 0) << err_;
  EXPECT_EQ(err_, "") << "no terminal and no -v: nothing but the report";
  EXPECT_NE(out_.find("\"options\": {\"door_entries\": 3, \"messages_sent\": 4, \"orders_sent\": 5, "
                      "\"order_downloads\": 7, \"downloads\": 6},"),
            std::string::npos)
      << out_;
  // Line I: the counts of submenu 4.
  EXPECT_NE(out_.find("{\"name\": \"\", \"entries\": [\n          {\"screen\": null, \"key\": null, \"count\": 9}"),
            std::string::npos)
      << out_;
  ASSERT_EQ(Run("stats --html"), 0) << err_;
  EXPECT_EQ(out_.rfind("<!DOCTYPE html>\n", 0), 0u) << out_;
  EXPECT_NE(out_.find("<th scope=\"row\">Kade Central BBS</th><td>Mara Jensen</td>"), std::string::npos) << out_;
  EXPECT_NE(out_.find("</html>\n"), std::string::npos);
  for (const char* wrong : {"stats --xml", "stats --json --html", "stats --html --json", "stats html"}) {
    EXPECT_EQ(Run(wrong), 2) << wrong;
    EXPECT_NE(err_.find("Usage: kademgr stats [--json | --html]"), std::string::npos) << wrong << err_;
    EXPECT_EQ(out_, "") << wrong;
  }
}

TEST_F(StatsCommandTest, AnEmptyFirmBoardFails) {
  WriteConfigFile(base_ + "/");
  WriteControlFile();
  hudson::Writer base;
  hudson::Message m;
  m.board = 3;
  base.Add(m);
  base.Save(base_);
  for (const char* form : {"", " --json", " --html"}) {
    EXPECT_EQ(Run(std::string("stats") + form), 1) << form;
    EXPECT_NE(err_.find("board 10"), std::string::npos) << form << err_;
    EXPECT_EQ(out_, "") << form;
  }
}

TEST_F(StatsCommandTest, ADamagedBaseFailsWithAMessageAndStaysAsItWas) {
  WriteConfigFile(base_);
  WriteControlFile();
  WriteBase();
  std::string header = ReadFile(base_ + "/MSGHDR.BBS");
  header[10] = 9;  // nine text blocks, of which the text file holds one
  WriteFile(base_ + "/MSGHDR.BBS", header);
  for (const char* form : {"", " --json", " --html"}) {
    EXPECT_EQ(Run(std::string("stats") + form), 1) << form;
    EXPECT_NE(err_.find("cannot be read: run-time error 100"), std::string::npos) << form << err_;
    EXPECT_EQ(out_, "") << form;
  }
  EXPECT_EQ(ReadFile(base_ + "/MSGHDR.BBS"), header);
  EXPECT_EQ(ReadFile(base_ + "/MSGTXT.BBS").size(), 256u);
}

// A report that cannot reach stdout (a full disk) is a failure that says so.
TEST_F(StatsCommandTest, AFullStdoutFailsWithASentence) {
  WriteConfigFile(base_);
  WriteControlFile();
  WriteBase();
  std::string command =
      "cd '" + door_ + "' && '" + test::BinDir() + "/kademgr' stats >/dev/full 2>'" + dir_.File("err") + "' </dev/null";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFile(dir_.File("err")).find("kademgr: could not write the report to standard output: No space left"),
            std::string::npos)
      << ReadFile(dir_.File("err"));
}

// The BBS's message base behind a read-only bind mount: the statistics are read all the
// same; only a file that would have to be created is refused, with the reason.
TEST_F(StatsCommandTest, AReadOnlyMountedBaseIsRead) {
  const std::string mounted = dir_.File("ro");
  std::system(("mkdir -p '" + mounted + "'").c_str());
  // A mount namespace of its own, so nothing stays mounted whatever happens.
  auto readOnly = [&](const std::string& inside) {
    return "unshare -m sh -c \"mount --make-rprivate / && mount --bind '" + base_ + "' '" + mounted +
           "' && mount -o remount,bind,ro '" + mounted + "' && " + inside + "\"";
  };
  if (geteuid() != 0 || std::system((readOnly("! touch '" + mounted + "/x'") + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "needs root and mount namespaces (unshare -m) to make a read-only bind mount";
  WriteConfigFile(mounted);
  WriteControlFile();
  WriteBase();
  const std::string info = ReadFile(base_ + "/MSGINFO.BBS"), text = ReadFile(base_ + "/MSGTXT.BBS");
  auto run = [&] {
    std::string command = readOnly("cd '" + door_ + "' && '" + test::BinDir() + "/kademgr' stats") + " >'" +
                          dir_.File("out") + "' 2>'" + dir_.File("err") + "' </dev/null";
    int status = std::system(command.c_str());
    out_ = ReadFile(dir_.File("out"));
    err_ = ReadFile(dir_.File("err"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(run(), 0) << err_;
  EXPECT_NE(out_.find("Sysop         : Mara Jensen\n"), std::string::npos) << out_;
  EXPECT_EQ(ReadFile(base_ + "/MSGINFO.BBS"), info);
  EXPECT_EQ(ReadFile(base_ + "/MSGTXT.BBS"), text);

  std::remove((base_ + "/MSGTOIDX.BBS").c_str());
  EXPECT_EQ(run(), 1);
  EXPECT_NE(err_.find("MsgToIdx.Bbs of the message base " + mounted +
                      "\\ is missing and cannot be created there "
                      "(Disk is write-protected)"),
            std::string::npos)
      << err_;
  EXPECT_EQ(out_, "");
}

// The demo's generator: reports of four BBSes in both forms, one sysop twice, messages of
// other boards; the door folder gets its KADE.CFG and KADE.CTL.
TEST_F(StatsCommandTest, TheDemoBaseReportsFourBbses) {
  // The demo's layout: drive C holds the door in C:\KADE and the base in C:\RA\MSGBASE.
  const std::string drive = dir_.File("c");
  door_ = drive + "/kade";
  base_ = drive + "/ra/msgbase";
  std::system(("mkdir -p '" + door_ + "' '" + base_ + "'").c_str());
  WriteFile(door_ + "/KADEMGR.TVR", ReadFile(test::BinDir() + "/KADEMGR.TVR"));
  std::string command = "'" + test::BinDir() + "/mkmsgbase' '" + base_ + "' '" + door_ + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(std::system(command.c_str()), 0) << "an existing message base is overwritten";
  ASSERT_EQ(Run("stats --json", "C=" + drive), 0) << err_;
  EXPECT_NE(out_.find("\"count\": 4,"), std::string::npos) << out_;
  EXPECT_NE(out_.find("\"sysop\": \"Mara Jensen\",\n      \"security\": 100,\n      \"posted\": \"2026-12-20T21:40\""),
            std::string::npos)
      << out_;
  EXPECT_NE(out_.find("\"subject\": \"Statistics Total\""), std::string::npos) << out_;
  EXPECT_NE(
      out_.find("{\"name\": \"MAIN\", \"entries\": [\n          {\"screen\": \"WELCOME\", \"key\": \"W\", \"count\": "),
      std::string::npos)
      << out_;

  // The menu tree is one the menu editor accepts as it stands: every screen has a key and
  // every key a screen, and no key is one the door keeps for itself (P, B, D) or X.
  ControlRecord control;
  LoadControlFile(control, door_ + "/KADE.CTL");
  for (int m = 1; m <= 5; ++m) {
    for (int e = 1; e <= 10; ++e) {
      char key = control.EntryKey(m, e);
      EXPECT_EQ(key == ' ', control.ScreenName(m, e).empty()) << "menu " << m << " entry " << e;
      EXPECT_EQ(std::string("PBDXpbdx").find(key), std::string::npos) << "menu " << m << " entry " << e;
    }
  }
}

}  // namespace
}  // namespace kade
