// The door layout dialog and its group A, group B and layout-text sub-dialogs, reached
// through the menu by keys, over a KADE.CTL whose every byte is known.
#include "manager/layout_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/runtime/runtime.h"
#include "tests/door/doorfiles_support.h"
#include "tests/manager/door_dialogs_support.h"

namespace kade {
namespace {

using namespace kade::tv;
using test::ReadFile;

// A control record with a known byte everywhere: menus, texts with bytes behind their
// lengths, reserved areas, and the layout entries the dialogs do not show. With
// `validLayout` the shown entries hold the door's defaults; without, whatever the pattern
// gives (numbers out of every range).
ControlRecord PatternRecord(bool validLayout) {
  ControlRecord r;
  for (size_t i = 0; i < kControlRecordSize; ++i) r.Bytes()[i] = static_cast<uint8_t>(i * 37 + 11);
  // Lengths within their fields, as a sound file has them.
  auto length = [&r](size_t offset, size_t max) {
    r.Bytes()[offset] = static_cast<uint8_t>(r.Bytes()[offset] % (max + 1));
  };
  length(ctl::kHeaderText, 20);
  for (size_t o : {ctl::kVersionText, ctl::kSpareText1, ctl::kSpareText2}) length(o, 10);
  length(ctl::kFirmName, kFirmTextLength);
  length(ctl::kFirmManager, kFirmTextLength);
  for (size_t k = 0; k < 5; ++k) length(ctl::kMenuNames + 9 * k, kMenuNameLength);
  for (size_t k = 0; k < 50; ++k) length(ctl::kScreenNames + 9 * k, kScreenNameLength);
  r.SetLayoutText("Orders by phone");
  if (validLayout) {
    ResetLayoutA(r);
    ResetLayoutB(r);
  }
  return r;
}

// Writes `record` as KADE.CTL in the current directory and gives the file's bytes.
std::string WriteControl(ControlRecord record) {
  SaveControlFile(record, "KADE.CTL");
  return ReadFile("KADE.CTL");
}

// What KADE.CTL holds after `change` is applied to the record loaded from `bytes`.
std::string Expected(const std::string& bytes, const std::function<void(ControlRecord&)>& change) {
  test::WriteFile("EXPECTED.CTL", bytes);
  ControlRecord r;
  LoadControlFile(r, "EXPECTED.CTL");
  change(r);
  SaveControlFile(r, "EXPECTED.CTL");
  std::string out = ReadFile("EXPECTED.CTL");
  std::remove("EXPECTED.CTL");
  return out;
}

// Equal bytes, or the first offset where they differ.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size()
                                       << ", first difference at offset " << i;
}

class LayoutDialogTest : public test::DoorDialogTest {
 protected:
  void Use(const ControlRecord& record) { ctlBefore = WriteControl(record); }
  std::string Ctl() { return ReadFile(dir.File("KADE.CTL")); }
  ControlRecord Stored() {
    ControlRecord r;
    LoadControlFile(r, "KADE.CTL");
    return r;
  }
  // Door, Door layout...
  void OpenLayout() {
    term.Key(AltCode('D'));
    term.Type("l");
  }
  // The buttons of the main dialog: group B has the focus when it opens.
  void OpenGroupB() {
    OpenLayout();
    term.Key(kbSpace, ' ');
  }
  void OpenGroupA() {
    OpenLayout();
    term.Key(kbTab);
    term.Key(kbSpace, ' ');
  }
  void OpenText() {
    OpenLayout();
    term.Key(AltCode('T'));
  }
  // The main dialog's Ok (not its default button); the dialog is centred.
  void ClickOk() { term.Click(55, 16); }
  void Tabs(int n) {
    for (int i = 0; i < n; ++i) term.Key(kbTab);
  }

  std::string ctlBefore;
};

TEST_F(LayoutDialogTest, FirstScreenMatchesTheGoldenFile) {
  Use(PatternRecord(true));
  Start();
  OpenLayout();
  term.Then([&] { test::ExpectGoldenScreen(term.Text(), "config/layout_dialog.txt"); });
  term.Key(kbEsc);
  RunToQuit();
  EXPECT_TRUE(SameBytes(Ctl(), ctlBefore));
  EXPECT_EQ(Blips(440), 1);
}

TEST_F(LayoutDialogTest, GroupADialogMatchesTheGoldenFile) {
  Use(PatternRecord(true));
  Start();
  OpenGroupA();
  term.Then([&] { test::ExpectGoldenScreen(term.Text(), "config/layout_group_a.txt"); });
  term.Key(kbEsc);
  term.Key(kbEsc);
  RunToQuit();
}

TEST_F(LayoutDialogTest, GroupBDialogMatchesTheGoldenFile) {
  Use(PatternRecord(true));
  Start();
  OpenGroupB();
  term.Then([&] { test::ExpectGoldenScreen(term.Text(), "config/layout_group_b.txt"); });
  term.Key(kbEsc);
  term.Key(kbEsc);
  RunToQuit();
}

TEST_F(LayoutDialogTest, TextDialogMatchesTheGoldenFile) {
  Use(PatternRecord(true));
  Start();
  OpenText();
  term.Then([&] { test::ExpectGoldenScreen(term.Text(), "config/layout_text.txt"); });
  term.Key(kbEsc);
  term.Key(kbEsc);
  RunToQuit();
}

TEST_F(LayoutDialogTest, ConfirmedAtOnceRewritesTheFileByteForByte) {
  Use(PatternRecord(false));
  Start();
  OpenLayout();
  ClickOk();
  RunToQuit();
  EXPECT_TRUE(SameBytes(Ctl(), ctlBefore));
  EXPECT_EQ(Blips(1000), 1);
}

TEST_F(LayoutDialogTest, GroupsConfirmedUnchangedKeepEveryByte) {
  Use(PatternRecord(true));
  Start();
  OpenGroupA();
  term.Key(kbEnter);
  term.Key(kbShiftTab);  // back to the group B button
  term.Key(kbSpace, ' ');
  term.Key(kbEnter);
  term.Key(AltCode('T'));
  term.Key(kbEnter);
  ClickOk();
  RunToQuit();
  EXPECT_TRUE(SameBytes(Ctl(), ctlBefore)) << "item 9 of group B stays on: its bit is read from the whole value";
  EXPECT_EQ(Blips(1000), 4);
}

TEST_F(LayoutDialogTest, DefaultsWithOkWriteTheDefaultsAndWithCancelNothing) {
  ControlRecord changed = PatternRecord(true);
  changed.SetLayoutXA(2, 40);
  changed.SetLayoutFlagB(9, 0);
  changed.SetLayoutValueB1(3);
  Use(changed);
  Start();
  OpenLayout();
  term.Key(AltCode('D'));
  term.Key(kbEsc);
  term.Then([&] { EXPECT_TRUE(SameBytes(Ctl(), ctlBefore)) << "cancelled"; });
  OpenLayout();
  term.Key(AltCode('D'));
  ClickOk();
  RunToQuit();
  const std::string expected = Expected(ctlBefore, [](ControlRecord& r) {
    ClearLayoutText(r);
    ResetLayoutB(r);
    ResetLayoutA(r);
  });
  EXPECT_TRUE(SameBytes(Ctl(), expected));
  const ControlRecord stored = Stored();
  EXPECT_EQ(stored.LayoutText(), "");
  EXPECT_EQ(stored.LayoutXA(2), 26);
  EXPECT_EQ(stored.LayoutFlagB(9), 1);
  EXPECT_EQ(stored.LayoutValueB1(), 14);
  EXPECT_EQ(test::FolderNames(dir.path()),
            (std::vector<std::string>{"BBS.LOG", "KADE.CFG", "KADE.CTL", "KADEMGR.TVR", "c"}));
}

TEST_F(LayoutDialogTest, UntickingItemThreeOfGroupAStoresZeroAndLeavesTheRest) {
  Use(PatternRecord(true));
  Start();
  OpenGroupA();
  term.Key(kbDown);
  term.Key(kbDown);
  term.Key(kbSpace, ' ');  // item 3, the BBS name
  term.Key(kbEnter);
  ClickOk();
  RunToQuit();
  EXPECT_TRUE(SameBytes(Ctl(), Expected(ctlBefore, [](ControlRecord& r) { r.SetLayoutFlagA(3, 0); })));
  const ControlRecord stored = Stored(), before = PatternRecord(true);
  EXPECT_EQ(stored.LayoutFlagA(3), 0);
  for (int i = 8; i <= 15; ++i) {
    EXPECT_EQ(stored.LayoutFlagA(i), before.LayoutFlagA(i)) << i;
    EXPECT_EQ(stored.LayoutXA(i), before.LayoutXA(i)) << i;
    EXPECT_EQ(stored.LayoutYA(i), before.LayoutYA(i)) << i;
  }
}

TEST_F(LayoutDialogTest, GroupBItemNineAndTheExtraPositionsAreStored) {
  Use(PatternRecord(true));
  Start();
  OpenGroupB();
  for (int i = 0; i < 8; ++i) term.Key(kbDown);
  term.Key(kbSpace, ' ');  // item 9, the description
  Tabs(19);                // past the nine items' columns and rows to the order total's column
  Retype("35");
  term.Key(kbTab);
  Retype("24");
  term.Key(kbTab);  // the page number's column
  Retype("80");
  Tabs(2);  // its row, then the foreground
  Retype("9");
  term.Key(kbTab);
  Retype("1");
  term.Key(kbEnter);
  ClickOk();
  RunToQuit();
  EXPECT_TRUE(SameBytes(Ctl(), Expected(ctlBefore, [](ControlRecord& r) {
                          r.SetLayoutFlagB(9, 0);
                          r.SetLayoutXB(kLayoutOrderTotalB, 35);
                          r.SetLayoutYB(kLayoutOrderTotalB, 24);
                          r.SetLayoutXB(kLayoutPageNumberB, 80);
                          r.SetLayoutValueB1(9);
                          r.SetLayoutValueB2(1);
                        })));
}

TEST_F(LayoutDialogTest, NumberLinesTakeOnlyNumbersInTheirRange) {
  struct Case {
    int tabs;  // from the check boxes of group A: 1 the first column, 2 its row, 15 the foreground
    const char* typed;
    const char* refusal;  // the range named in the message, or nullptr when accepted
    int stored;
  };
  const Case cases[] = {
      {1, "81", "1 to 80", 0}, {1, "0", "1 to 80", 0},  {1, "", "1 to 80", 0},   {1, "-1", "1 to 80", 0},
      {1, "ab", "1 to 80", 0}, {1, "80", nullptr, 80},  {1, "123", nullptr, 12},  // the third digit does not fit
      {2, "0", "1 to 24", 0},  {2, "25", "1 to 24", 0}, {2, "24", nullptr, 24},  {15, "16", "0 to 15", 0},
      {15, "15", nullptr, 15}, {16, "8", "0 to 7", 0},  {16, " 7", nullptr, 7},
  };
  Use(PatternRecord(true));
  Start();
  for (const Case& c : cases) {
    OpenGroupA();
    Tabs(c.tabs);
    Retype(c.typed);
    term.Key(kbEnter);
    if (c.refusal) {
      term.Then([&, c] {
        EXPECT_TRUE(term.Shows(std::string("Value not in the range ") + c.refusal)) << c.typed << "\n" << term.Text();
      });
      term.Key(kbEnter);  // the message
      term.Then([&, c] {
        EXPECT_TRUE(term.Shows(Str(6504) + " ═")) << "still open: " << c.typed << "\n" << term.Text();
      });
      term.Key(kbEsc);
    } else {
      term.Then([&, c] {
        const ControlRecord& r = TheControl();
        const int got = c.tabs == 1    ? r.LayoutXA(1)
                        : c.tabs == 2  ? r.LayoutYA(1)
                        : c.tabs == 15 ? r.LayoutValueA1()
                                       : r.LayoutValueA2();
        EXPECT_EQ(got, c.stored) << c.typed;
      });
    }
    term.Key(kbEsc);  // the main dialog: nothing is written
  }
  RunToQuit();
  EXPECT_TRUE(SameBytes(Ctl(), ctlBefore));
}

TEST_F(LayoutDialogTest, StoredNumberThatDoesNotFitShowsEmptyAndMustBeGivenAnew) {
  ControlRecord r = PatternRecord(true);
  r.SetLayoutXA(1, 300);
  r.SetLayoutValueA1(200);
  r.SetLayoutYB(kLayoutPageNumberB, 100);
  Use(r);
  Start();
  OpenGroupA();
  term.Then([&] {
    // Group A lies at (2, 5) on the desktop: item 1's column line is at screen (39, 9), the
    // foreground at (73, 10).
    auto cells = [&](int x, int y) {
      std::string s;
      for (int i = 0; i < 3; ++i) s += static_cast<char>(term.CellAt(x + i, y).ch);
      return s;
    };
    EXPECT_EQ(cells(39, 9), "   ") << term.Text();
    EXPECT_EQ(cells(39, 10), "26 ") << "item 2's column, as loaded";
    EXPECT_EQ(cells(73, 10), "   ");
  });
  term.Key(kbEnter);  // the lines are asked from the last: the foreground first
  term.Then([&] { EXPECT_TRUE(term.Shows("Value not in the range 0 to 15")) << term.Text(); });
  term.Key(kbEnter);
  term.Key(kbEsc);
  term.Key(kbShiftTab);  // from the group A button back to group B's
  term.Key(kbSpace, ' ');
  term.Key(kbEnter);
  term.Then([&] { EXPECT_TRUE(term.Shows("Value not in the range 1 to 24")) << term.Text(); });
  term.Key(kbEnter);
  term.Key(kbEsc);
  ClickOk();
  RunToQuit();
  EXPECT_TRUE(SameBytes(Ctl(), ctlBefore)) << "the values that did not fit are carried as they were";
}

TEST_F(LayoutDialogTest, CancelledChangesAreGoneAtTheNextOpening) {
  Use(PatternRecord(true));
  Start();
  OpenGroupB();
  term.Key(kbTab);
  Retype("50");
  term.Key(kbEnter);
  term.Then([&] { EXPECT_EQ(TheControl().LayoutXB(1), 50); });
  term.Key(kbEsc);
  OpenGroupB();
  term.Then([&] {
    EXPECT_EQ(TheControl().LayoutXB(1), 26) << "loaded again";
    EXPECT_EQ(term.CellAt(43, 6).ch, '2') << term.Text();
  });
  term.Key(kbEsc);
  term.Key(kbEsc);
  RunToQuit();
  EXPECT_TRUE(SameBytes(Ctl(), ctlBefore));
}

TEST_F(LayoutDialogTest, LayoutTextShowsThirtyCharactersAndStoresThemTrimmed) {
  const std::string first30 = "  Welcome to the Kade door   !";
  ASSERT_EQ(first30.size(), 30u);
  ControlRecord r = PatternRecord(true);
  r.SetLayoutText(first30 + "0123456789ABCDE");  // 45 characters
  Use(r);
  Start();
  OpenText();
  term.Then([&] {
    EXPECT_TRUE(term.Shows("Welcome to the Kade door   !")) << term.Text();
    EXPECT_FALSE(term.Shows("!0")) << term.Text();
  });
  term.Key(kbEnter);
  ClickOk();
  RunToQuit();
  EXPECT_EQ(Stored().LayoutText(), "Welcome to the Kade door   !");
  EXPECT_EQ(Blips(1000), 2);
}

TEST_F(LayoutDialogTest, UnreadableControlFileIsARunTimeErrorAndNotReplaced) {
  const std::string shortFile(100, 'x');  // shorter than one record
  test::WriteFile(dir.File("KADE.CTL"), shortFile);
  Start();
  OpenLayout();
  EXPECT_THROW(RunToQuit(), RunError);
  EXPECT_TRUE(SameBytes(Ctl(), shortFile));
}

TEST_F(LayoutDialogTest, FolderNamedLikeTheControlFileIsARunTimeErrorAndStaysAFolder) {
  std::filesystem::create_directory(dir.File("KADE.CTL"));
  test::WriteFile(dir.File("KADE.CTL/NOTE.TXT"), "kept");
  Start();
  OpenLayout();
  EXPECT_THROW(RunToQuit(), RunError);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("KADE.CTL")));
  EXPECT_EQ(ReadFile(dir.File("KADE.CTL/NOTE.TXT")), "kept");
}

// The control file cannot be written: read-only, a full disk.
class UnwritableControlFileTest : public LayoutDialogTest,
                                  public ::testing::WithParamInterface<test::UnwritableCase> {};

TEST_P(UnwritableControlFileTest, OkIsARunTimeErrorAndKeepsTheOldFile) {
  const test::UnwritableCase c = GetParam();
  Use(PatternRecord(true));
  if (c.readOnly) chmod(dir.File("KADE.CTL").c_str(), 0444);
  Start();
  OpenLayout();
  term.Key(AltCode('D'));
  ClickOk();
  ExpectRunTimeError(c);
  chmod(dir.File("KADE.CTL").c_str(), 0644);
  EXPECT_TRUE(SameBytes(Ctl(), ctlBefore));
  EXPECT_EQ(test::FolderNames(dir.path()),
            (std::vector<std::string>{"BBS.LOG", "KADE.CFG", "KADE.CTL", "KADEMGR.TVR", "c"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableControlFileTest, ::testing::ValuesIn(test::kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kade
