// The door configuration dialog and its BBS-type and paths sub-dialogs, reached through the
// menu by keys, on a door tree on drive C:.
#include "manager/config_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/runtime/runtime.h"
#include "tests/door/doorfiles_support.h"
#include "tests/manager/door_dialogs_support.h"

namespace kade {
namespace {

using namespace kade::tv;
using test::ReadFile;

// KADE.CFG line numbers (1-based) of the fields the dialogs edit.
constexpr size_t kLineFirmBoard = 1, kLineBbsBoard = 4, kLineDownload = 6, kLineFax = 7, kLineType = 8,
                 kLineBbsPath = 9, kLineLog = 12;

class ConfigDialogTest : public test::DoorDialogTest {
 protected:
  void SetUp() override {
    DoorDialogTest::SetUp();
    cfgBefore = ReadFile(dir.File("KADE.CFG"));
  }
  std::string CfgLine(size_t n) { return Lines(dir.File("KADE.CFG")).at(n - 1); }
  // Configuration, Door configuration...
  void OpenConfig() {
    term.Key(AltCode('C'));
    term.Type("d");
  }
  void OpenPaths() {
    OpenConfig();
    term.Key(AltCode('P'));
  }
  // The main dialog's Ok button (not the default one): the dialog is centred, so the
  // button's text sits on row 19 from column 37.
  void ClickOk() { term.Click(38, 19); }
  bool ShowsKey(uint16_t key) { return ShowsString(key); }

  std::string cfgBefore;
};

TEST_F(ConfigDialogTest, FirstScreenMatchesTheGoldenFile) {
  Start();
  OpenConfig();
  term.Then([&] { test::ExpectGoldenScreen(term.Text(), "config/config_dialog.txt"); });
  term.Key(kbEsc);
  RunToQuit();
  EXPECT_EQ(ReadFile(dir.File("KADE.CFG")), cfgBefore);
  EXPECT_EQ(Blips(440), 1) << "cancel's Beep kind 11";
}

TEST_F(ConfigDialogTest, BbsTypeDialogMatchesTheGoldenFile) {
  Start();
  OpenConfig();
  term.Key(AltCode('T'));
  term.Then([&] { test::ExpectGoldenScreen(term.Text(), "config/bbs_type_dialog.txt"); });
  term.Key(kbEsc);
  term.Key(kbEsc);
  RunToQuit();
}

TEST_F(ConfigDialogTest, PathsDialogMatchesTheGoldenFile) {
  Start();
  OpenPaths();
  term.Then([&] { test::ExpectGoldenScreen(term.Text(), "config/paths_dialog.txt"); });
  term.Key(kbEsc);
  term.Key(kbEsc);
  RunToQuit();
}

TEST_F(ConfigDialogTest, OkConvertsTheNumbersAndWritesTheWholeFile) {
  struct Case {
    const char *firm, *bbs;
    const char *firmLine, *bbsLine;
  };
  const Case cases[] = {
      {"300", "ab", "44", "0"},   {"-1", " 7", "255", "7"}, {"", "12 ", "0", "0"},
      {"255", "256", "255", "0"}, {"007", "1x", "7", "0"},  // letters can be typed; only a number counts
  };
  Start();
  for (const Case& c : cases) {
    OpenConfig();
    term.Key(AltCode('F'));
    Retype(c.firm);
    term.Key(AltCode('A'));
    Retype(c.bbs);
    ClickOk();
    term.Then([&, c] {
      EXPECT_EQ(CfgLine(kLineFirmBoard), c.firmLine) << c.firm;
      EXPECT_EQ(CfgLine(kLineBbsBoard), c.bbsLine) << c.bbs;
    });
  }
  // The download command and the fax switch.
  OpenConfig();
  term.Key(AltCode('D'));
  Retype("dsz.com CON portx 3F8,5 sz");
  term.Key(AltCode('S'));
  term.Key(kbLeft);  // from "No fax" to "Fax available"
  ClickOk();
  RunToQuit();
  const auto lines = Lines(dir.File("KADE.CFG"));
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[kLineDownload - 1], "dsz.com CON portx 3F8,5 sz");
  EXPECT_EQ(lines[kLineFax - 1], "1");
  EXPECT_EQ(TheConfig().fax, 1);
  EXPECT_EQ(lines[1], "The Kade-Door BBS") << "never edited";
  EXPECT_EQ(Blips(1000), static_cast<int>(std::size(cases)) + 1);
}

TEST_F(ConfigDialogTest, TypedDirectoryIsStoredWithItsBackslashOnlyThroughOk) {
  Start();
  OpenPaths();
  Retype("c:\\ra\\bin");  // the BBS path has the focus
  term.Key(kbEnter);      // the paths dialog's Ok
  term.Then([&] {
    EXPECT_EQ(TheConfig().bbsPath, "c:\\ra\\bin\\");
    EXPECT_EQ(ReadFile(dir.File("KADE.CFG")), cfgBefore) << "only the main dialog's OK writes";
  });
  ClickOk();
  RunToQuit();
  EXPECT_EQ(CfgLine(kLineBbsPath), "c:\\ra\\bin\\");
  EXPECT_EQ(Tones(), 0);
}

TEST_F(ConfigDialogTest, RefusedPathsShowWhyAndKeepTheDialogOpen) {
  struct Case {
    char label;  // the hot key of the path's label
    const char* typed;
    uint16_t message;
  };
  const Case cases[] = {
      {'B', "c:\\ra\\empty", 8},             // exists, holds no file
      {'T', "c:\\ra\\nothere", 8},           // does not exist
      {'M', "c:\\ra\\msg base", 8},          // a blank is no path character
      {'N', "d:\\ra\\netmail", 6618},        // a drive KADE_DRIVES does not map
      {'L', "c:\\ra\\log\\", 8},             // a log file name ending with a backslash
      {'L', "c:\\ra\\nothere\\bbs.log", 8},  // its folder does not exist
      {'L', "q:\\bbs.log", 6618},
  };
  Start();
  int tones = 0;
  for (const Case& c : cases) {
    OpenPaths();
    term.Key(AltCode(c.label));
    Retype(c.typed);
    term.Key(kbEnter);
    term.Then([&, c] { EXPECT_TRUE(ShowsKey(c.message)) << c.typed << "\n" << term.Text(); });
    term.Key(kbEnter);  // the message box; the tone follows it
    term.Then([&, c] {
      EXPECT_EQ(Tones(), ++tones) << c.typed;
      EXPECT_TRUE(term.Shows(Str(6603))) << "the paths dialog is still open: " << c.typed;
    });
    term.Key(kbEsc);
    term.Key(kbEsc);
  }
  RunToQuit();
  const ConfigRecord defaults;
  EXPECT_EQ(TheConfig().bbsPath, defaults.bbsPath);
  EXPECT_EQ(TheConfig().netmailPath, defaults.netmailPath);
  EXPECT_EQ(TheConfig().logFile, defaults.logFile);
  EXPECT_EQ(ReadFile(dir.File("KADE.CFG")), cfgBefore);
  EXPECT_FALSE(std::filesystem::exists(root + "/RA/NOTHERE"));
}

TEST_F(ConfigDialogTest, NewLogFileIsCreatedEvenWhenTheConfigurationIsCancelled) {
  Start();
  OpenPaths();
  term.Key(AltCode('L'));
  Retype("  c:\\ra\\log\\door.log  ");
  term.Key(kbEnter);
  term.Key(kbEsc);  // the configuration dialog
  RunToQuit();
  EXPECT_TRUE(std::filesystem::exists(root + "/RA/LOG/DOOR.LOG"));
  EXPECT_EQ(std::filesystem::file_size(root + "/RA/LOG/DOOR.LOG"), 0u);
  EXPECT_EQ(TheConfig().logFile, "c:\\ra\\log\\door.log") << "trimmed";
  EXPECT_EQ(ReadFile(dir.File("KADE.CFG")), cfgBefore);
  EXPECT_EQ(ReadFile(root + "/RA/LOG/BBS.LOG"), kLog);
}

TEST_F(ConfigDialogTest, BbsTypeLivesInTheManagerUntilTheConfigurationIsConfirmed) {
  Start();
  OpenConfig();
  term.Key(AltCode('T'));
  term.Key(kbDown);  // from Remote Access v2.0x to ProBoard
  term.Key(kbEnter);
  term.Then([&] { EXPECT_EQ(TheConfig().bbsType, kBbsProBoard20x); });
  term.Key(kbEsc);
  term.Then([&] {
    EXPECT_EQ(CfgLine(kLineType), "2") << "cancelled: the old type stays in the file";
    EXPECT_EQ(TheConfig().bbsType, kBbsProBoard20x) << "while the manager uses ProBoard";
  });
  // Cancelling the sub-dialog changes nothing; OK of the main dialog writes ProBoard.
  OpenConfig();
  term.Key(AltCode('T'));
  term.Key(kbUp);
  term.Key(kbEsc);
  ClickOk();
  RunToQuit();
  EXPECT_EQ(CfgLine(kLineType), "3");
  EXPECT_EQ(Blips(1000), 2);
  EXPECT_EQ(Blips(440), 2);
}

TEST_F(ConfigDialogTest, LowestRefusedPathIsReportedFirstAndTheNextOkReportsTheNext) {
  Start();
  OpenPaths();
  Retype(" c:\\ra\\empty");  // the BBS path, at the top
  term.Key(AltCode('L'));
  Retype("c:\\ra\\log\\");  // the log file, at the bottom
  term.Key(kbEnter);
  term.Key(kbEnter);  // the message; the log line has the focus and its text is selected
  term.Then([&] {
    EXPECT_EQ(Tones(), 1);
    EXPECT_TRUE(term.Shows(" c:\\ra\\empty ")) << "the BBS path was not checked yet\n" << term.Text();
  });
  term.Type("c:\\ra\\log\\bbs.log");
  term.Key(kbEnter);
  term.Key(kbEnter);
  term.Then([&] {
    EXPECT_EQ(Tones(), 2);
    EXPECT_TRUE(term.Shows("c:\\ra\\empty\\")) << "now cleaned and refused\n" << term.Text();
  });
  term.Type("c:\\ra\\bin");  // replaces the focused BBS path
  term.Key(kbEnter);
  term.Then([&] {
    EXPECT_EQ(TheConfig().bbsPath, "c:\\ra\\bin\\");
    EXPECT_EQ(TheConfig().logFile, "c:\\ra\\log\\bbs.log");
  });
  ClickOk();
  RunToQuit();
  EXPECT_EQ(Tones(), 2);
  EXPECT_EQ(CfgLine(kLineBbsPath), "c:\\ra\\bin\\");
  EXPECT_EQ(CfgLine(kLineLog), "c:\\ra\\log\\bbs.log");
}

TEST_F(ConfigDialogTest, F1ShowsTheTopicOfEachDialogAndItsSubDialogs) {
  struct Case {
    const char* where;
    std::vector<uint16_t> keys;  // from the desktop to the dialog
    int closes;                  // Esc presses that close it again
    const char* topic;           // a line of its help topic
  };
  const char* const kConfig = "This dialog edits KADE.CFG";
  const char* const kLayout = "The door layout dialog edits";
  const Case cases[] = {
      {"configuration", {AltCode('C'), 'd'}, 1, kConfig},
      {"BBS type", {AltCode('C'), 'd', AltCode('T')}, 2, kConfig},
      {"paths", {AltCode('C'), 'd', AltCode('P')}, 2, kConfig},
      {"layout", {AltCode('D'), 'l'}, 1, kLayout},
      {"group B", {AltCode('D'), 'l', kbSpace}, 2, kLayout},
      {"layout text", {AltCode('D'), 'l', AltCode('T')}, 2, kLayout},
  };
  Start();
  for (const Case& c : cases) {
    for (uint16_t k : c.keys) term.Key(k, k == kbSpace ? ' ' : (k < 0x100 ? static_cast<uint8_t>(k) : 0));
    term.Key(kbF1);
    term.Then([&, c] { EXPECT_TRUE(term.Shows(c.topic)) << c.where << "\n" << term.Text(); });
    term.Key(kbEsc);  // the help window
    for (int i = 0; i < c.closes; ++i) term.Key(kbEsc);
  }
  RunToQuit();
  EXPECT_EQ(ReadFile(dir.File("KADE.CFG")), cfgBefore);
}

// The configuration cannot be written: a read-only KADE.CFG, a full disk.
class UnwritableConfigTest : public ConfigDialogTest, public ::testing::WithParamInterface<test::UnwritableCase> {};

TEST_P(UnwritableConfigTest, OkIsARunTimeErrorAndKeepsTheOldFile) {
  const test::UnwritableCase c = GetParam();
  if (c.readOnly) chmod(dir.File("KADE.CFG").c_str(), 0444);
  Start();
  OpenConfig();
  term.Key(AltCode('A'));
  Retype("99");
  ClickOk();
  ExpectRunTimeError(c);
  chmod(dir.File("KADE.CFG").c_str(), 0644);
  EXPECT_EQ(ReadFile(dir.File("KADE.CFG")), cfgBefore);
  EXPECT_EQ(test::FolderNames(dir.path()), (std::vector<std::string>{"BBS.LOG", "KADE.CFG", "KADEMGR.TVR", "c"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableConfigTest, ::testing::ValuesIn(test::kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kade
