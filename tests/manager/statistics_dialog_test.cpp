// The statistics viewer in the real manager on the headless terminal: the demo's message
// base and KADE.CTL (made by the demo generator), the layout, stepping through BBSes and
// menus, the beeps, the busy flag, and the message boxes when there is nothing to show.
#include "manager/statistics_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/utils.h"
#include "door/config.h"
#include "manager/app_commands.h"
#include "platform/screen/console.h"
#include "platform/screen/screen.h"
#include "platform/screen/speaker.h"
#include "tests/door/doorfiles_support.h"
#include "tests/manager/frame_test_support.h"
#include "tools/hudson_writer.h"

namespace kade::test {
namespace {

namespace fs = std::filesystem;

// The bytes of every file under a folder, to see that nothing was written.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().string()] = ReadFile(e.path().string());
  return files;
}

class StatisticsDialogTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    screen::SetSpeaker(&speaker);
    msgbase = dir.File("msgbase");
    fs::create_directory(msgbase);
  }
  void TearDown() override {
    FrameTest::TearDown();
    screen::SetSpeaker(nullptr);
  }
  // The demo: four BBSes reporting on board 10, KADE.CTL with the door's menu tree.
  void DemoBase() {
    const std::string command = BinDir() + "/mkmsgbase '" + msgbase + "' '" + dir.path() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    UseConfig();
  }
  void UseConfig() {
    ReadConfig("KADE.CFG");
    TheConfig().messageBasePath = msgbase + "/";
  }
  void Open() { Command(cmStatistics); }
  int Beeps(unsigned hz) const { return FrameTest::Beeps(speaker, hz); }
  StatisticsDialog* Dialog() const { return dynamic_cast<StatisticsDialog*>(tv::TProgram::deskTop->current); }
  // The text of a row of the dialog from column x (0-based, screen), n characters.
  std::string At(int x, int y, size_t n) const {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += static_cast<char>(term.CellAt(x + static_cast<int>(i), y).ch);
    return text;
  }

  screen::RecordingSpeaker speaker;
  std::string msgbase;
};

TEST_F(StatisticsDialogTest, FirstScreenMatchesTheGoldenFile) {
  DemoBase();
  Open();
  term.Then([&] { ExpectGoldenScreen(term.Text(), "manager/statistics_first_screen.txt"); });
  term.Key(tv::kbEsc);
  RunToQuit();
}

TEST_F(StatisticsDialogTest, DemoReportsNewestFirstThroughEveryBbsAndMenuAndBack) {
  DemoBase();
  Open();
  // The dialog at (1, 1) of the desktop: screen column 1 + x, row 2 + y. The BBS name is at
  // x 19 (the input line's text from its second column), the record number at x 5 to 7.
  auto bbs = [&] { return At(1 + 19, 2 + 5, 20); };
  auto number = [&] { return At(1 + 5, 2 + 5, 3); };
  term.Then([&] {
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(IsBusy(cmStatistics));
    EXPECT_EQ(TheStatistics().count, 4) << "Mara Jensen's older report is left out";
    EXPECT_EQ(bbs(), "Kade Central BBS    ");
    EXPECT_EQ(number(), " 1 ");
    EXPECT_TRUE(term.Shows("Mara Jensen")) << term.Text();
    EXPECT_TRUE(term.Shows("12-20-26/21:40"));
    EXPECT_TRUE(term.Shows("Kade Trading Company"));
    EXPECT_TRUE(term.Shows("Anna Verbeek"));
    EXPECT_TRUE(term.Shows("Hoofdmenu :"));
    EXPECT_TRUE(term.Shows("MAIN")) << "menu names and screen names come from KADE.CTL";
    EXPECT_TRUE(term.Shows("WELCOME"));
    speaker.events.clear();
  });
  const std::vector<std::string> order = {"Dockside Online     ", "Northern Lights     ", "The Harbour BBS     ",
                                          "Kade Central BBS    "};
  for (size_t i = 0; i < order.size(); ++i) {
    term.Key(tv::AltCode('B'));
    term.Then([&, i] {
      EXPECT_EQ(bbs(), order[i]) << i;
      EXPECT_EQ(number(), " " + std::to_string(i == 3 ? 1 : i + 2) + " ");
      EXPECT_EQ(Dialog()->record(), i == 3 ? 1 : static_cast<int>(i) + 2);
    });
  }
  const std::vector<std::string> labels = {"Submenu 1 :", "Submenu 2 :", "Submenu 3 :", "Submenu 4 :", "Hoofdmenu :"};
  const std::vector<std::string> names = {"ARTICLE", "ORDERS", "INFO", "FILES", "MAIN"};
  const std::vector<std::string> firstScreens = {"*DBF001*", "ORDERFRM", "ABOUT", "CATALOG", "WELCOME"};
  for (size_t i = 0; i < labels.size(); ++i) {
    term.Key(tv::AltCode('M'));
    term.Then([&, i] {
      EXPECT_EQ(At(1 + 48, 2 + 2, 11), labels[i]);
      EXPECT_EQ(At(1 + 61, 2 + 2, names[i].size()), names[i]);
      EXPECT_EQ(At(1 + 48, 2 + 5, firstScreens[i].size()), firstScreens[i]);
      EXPECT_EQ(Dialog()->menu(), i == 4 ? 1 : static_cast<int>(i) + 2);
    });
  }
  term.Then([&] {
    EXPECT_EQ(Beeps(1000), 9) << "one OK beep per step";
    EXPECT_EQ(Beeps(440), 0);
    speaker.events.clear();
  });
  term.Key(tv::kbEsc);
  term.Then([&] {
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_FALSE(IsBusy(cmStatistics));
    EXPECT_EQ(Beeps(1000), 0);
    EXPECT_EQ(Beeps(440), 1) << "the cancel beep";
  });
  RunToQuit();
}

TEST_F(StatisticsDialogTest, TotalsOverTheNewestReportOfEachSysop) {
  DemoBase();
  Open();
  term.Then([&] {
    const StatisticsBook& book = TheStatistics();
    ASSERT_EQ(book.count, 4);
    // Door entries (option 1) and the main menu's first entry, summed by hand.
    int entries = 0, firstEntry = 0;
    for (int r = 0; r < book.count; ++r) {
      entries += book.records[static_cast<size_t>(r)].OptionCounts[0];
      firstEntry += book.records[static_cast<size_t>(r)].EntryCounts[0][0];
    }
    // The option totals sit right-aligned behind a blank at x 28..34, row 11; the menu
    // totals at x 66..72 from row 5.
    EXPECT_EQ(At(1 + 28, 2 + 11, 7), " " + PadNumber5(static_cast<uint16_t>(entries)) + " ");
    EXPECT_EQ(At(1 + 67, 2 + 5, 5), PadNumber5(static_cast<uint16_t>(firstEntry)));
    EXPECT_EQ(At(1 + 59, 2 + 5, 5), PadNumber5(static_cast<uint16_t>(book.records[0].EntryCounts[0][0])));
  });
  term.Key(tv::kbEnter);  // Cancel is the default button
  term.Then([&] { EXPECT_EQ(Dialog(), nullptr); });
  RunToQuit();
}

TEST_F(StatisticsDialogTest, RecordNumbersUpToOneHundredShowWhole) {
  hudson::Writer base;
  for (int i = 1; i <= 12; ++i) {
    hudson::Message m;
    m.board = 7;
    m.subject = "Statistics Total";
    m.text = "BBS " + std::to_string(i) + "\rSysop " + std::to_string(i) + "\r10*\r" + "1*1*1*1*1*1*1*1*1*1*\r";
    base.Add(m);
  }
  base.Save(msgbase);
  WriteFile(dir.File("KADE.CTL"), std::string(2831, '\0'));
  ReadConfig("KADE.CFG");
  TheConfig().firmAreaBoard = 7;
  TheConfig().messageBasePath = msgbase + "/";
  Open();
  term.Then([&] { speaker.events.clear(); });
  for (int k = 1; k < 12; ++k) term.Key(tv::AltCode('B'));
  term.Then([&] {
    EXPECT_EQ(At(1 + 5, 2 + 5, 3), " 12") << term.Text();
    EXPECT_EQ(At(1 + 19, 2 + 5, 5), "BBS 1") << "record 12 is the oldest report";
  });
  term.Key(tv::AltCode('O'));
  term.Then([&] {
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(Beeps(1000), 12) << "11 steps and OK";
  });
  RunToQuit();
}

// The message boxes instead of a dialog: a board without any message names the board; a
// message base that cannot be read (a header pointing past the end of MsgTxt.Bbs) says so.
// Neither writes anything, and the manager goes on.
TEST_F(StatisticsDialogTest, NothingToShowGivesAMessageNamingTheBoardOrTheBase) {
  DemoBase();
  TheConfig().firmAreaBoard = 99;
  const auto before = Snapshot(dir.path());
  Open();
  term.Then([&] {
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(term.Shows("Board 99 of the message")) << term.Text();
    // The progress box of the reading is still on the screen beside the message: bright
    // white on green.
    int x = 0;
    while (x < 80 && At(x, 10, 7) != "Reading") ++x;
    ASSERT_LT(x, 80) << term.Text();
    EXPECT_EQ(term.CellAt(x, 10).attr, 0x2F);
    EXPECT_EQ(term.CellAt(x - 2, 10).ch, 0xB3) << "the box's side";
  });
  term.Key(tv::kbEnter);
  term.Then([&] { EXPECT_FALSE(IsBusy(cmStatistics)); });
  term.Then([&] { TheConfig().firmAreaBoard = 10; });
  // The newest report's header now names text blocks far past the end of MsgTxt.Bbs.
  term.Then([&] {
    std::string hdr = ReadFile(msgbase + "/MSGHDR.BBS");
    const size_t last = hdr.size() - 187;
    hdr[last + 8] = '\xFF';
    hdr[last + 9] = '\x7F';
    WriteFile(msgbase + "/MSGHDR.BBS", hdr);
  });
  Open();
  term.Then([&] {
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(term.Shows("cannot be read")) << term.Text();
  });
  term.Key(tv::kbEnter);
  term.Then([&] { EXPECT_FALSE(IsBusy(cmStatistics)); });
  RunToQuit();
  auto after = Snapshot(dir.path());
  after.erase(msgbase + "/MSGHDR.BBS");
  auto expected = before;
  expected.erase(msgbase + "/MSGHDR.BBS");
  EXPECT_EQ(after, expected) << "nothing written";
}

// The BBS's base, which this user may only read: the viewer shows it all the same; an
// empty MsgInfo.Bbs there, which would need its first record written, gets the reason.
TEST_F(StatisticsDialogTest, AReadOnlyBaseIsShownAndWhatWouldNeedWritingIsNamed) {
  DemoBase();
  for (const auto& e : fs::directory_iterator(msgbase))
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto before = Snapshot(msgbase);
  Open();
  term.Then([&] {
    ASSERT_NE(Dialog(), nullptr) << term.Text();
    EXPECT_TRUE(term.Shows("Mara Jensen")) << term.Text();
  });
  term.Key(tv::kbEsc);
  term.Then([&] {
    fs::permissions(msgbase + "/MSGINFO.BBS", fs::perms::owner_write, fs::perm_options::add);
    WriteFile(msgbase + "/MSGINFO.BBS", "");
    fs::permissions(msgbase + "/MSGINFO.BBS", fs::perms::owner_read);
  });
  Open();
  term.Then([&] {
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(term.Shows("MsgInfo.Bbs of the message base")) << term.Text();
    EXPECT_TRUE(term.Shows("needs write access")) << term.Text();
  });
  term.Key(tv::kbEnter);
  term.Then([&] { EXPECT_FALSE(IsBusy(cmStatistics)); });
  RunToQuit();
  auto after = Snapshot(msgbase);
  EXPECT_EQ(after.at(msgbase + "/MSGINFO.BBS"), "");
  after.erase(msgbase + "/MSGINFO.BBS");
  auto expected = before;
  expected.erase(msgbase + "/MSGINFO.BBS");
  EXPECT_EQ(after, expected) << "nothing written";
}

// A board with messages but none of them a report: the viewer opens on an empty record 1.
TEST_F(StatisticsDialogTest, BoardWithoutReportsOpensOnAnEmptyRecord) {
  hudson::Writer base;
  hudson::Message m;
  m.board = 10;
  m.subject = "Hello";
  m.text = "Just a note\r";
  base.Add(m);
  base.Save(msgbase);
  WriteFile(dir.File("KADE.CTL"), std::string(2831, '\0'));
  ReadConfig("KADE.CFG");
  TheConfig().firmAreaBoard = 10;
  TheConfig().messageBasePath = msgbase + "/";
  Open();
  term.Then([&] {
    ASSERT_NE(Dialog(), nullptr) << term.Text();
    EXPECT_EQ(TheStatistics().count, 0);
    EXPECT_EQ(At(1 + 21, 2 + 11, 5), "    0");
  });
  term.Key(tv::AltCode('B'));
  term.Then([&] { EXPECT_EQ(Dialog()->record(), 1); });
  term.Key(tv::kbEsc);
  RunToQuit();
}

TEST(ProgressBox, DrawsTheFramedTextCentredAndLeavesTheCursorBehindIt) {
  screen::Screen().Clear();
  ProgressBox("Reading", 10);  // n = 7: x = 34
  auto row = [](int y) { return screen::Screen().RowText(y - 1); };
  EXPECT_EQ(row(10).substr(33, 11), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(row(11).substr(33, 11), "\xB3 Reading \xB3");
  EXPECT_EQ(row(12).substr(33, 11), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(row(11).substr(0, 33), std::string(33, ' '));
  EXPECT_EQ(console::WhereX(), 34 + 7 + 2);
  EXPECT_EQ(console::WhereY(), 11);

  // The reading's box is bright white on green.
  screen::Screen().Clear();
  ShowReadingProgress();
  int x = console::WhereX() - 1;  // 0-based column of the blank behind the text
  EXPECT_EQ(screen::Screen().At(x, 10).attr, 0x2F);
  EXPECT_EQ(screen::Screen().At(x + 1, 10).ch, 0xB3);
}

}  // namespace
}  // namespace kade::test
