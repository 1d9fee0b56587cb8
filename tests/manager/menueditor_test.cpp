// The menu editor in the manager on the headless terminal: its screens, the refusals of
// the field and tree checks with their messages and focus, the save question, the
// submenu editor, and what reaches KADE.CTL.
#include "manager/menueditor.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/utils.h"
#include "door/controlfile.h"
#include "manager/app_commands.h"
#include "platform/runtime/runtime.h"
#include "platform/screen/speaker.h"
#include "tests/door/doorfiles_support.h"
#include "tests/door/menutree_support.h"
#include "tests/manager/frame_test_support.h"
#include "tv/bufstream.h"

namespace kade {
namespace {

using namespace kade::tv;
using test::GoodTree;

constexpr std::string_view kSaveQuestion = "Save Roriroz-Data ?";

// A record whose every byte is noise, then the good tree over it: the bytes behind the
// texts' lengths, the spare texts, the value, the layout and the reserved areas are noise.
ControlRecord NoisyTree() {
  ControlRecord r;
  // The fixed seed gives the same noise on every run, so the golden screens and byte comparisons
  // can be repeated.
  std::mt19937 noise(2831);
  for (auto& b : r.Bytes()) b = static_cast<uint8_t>(noise());
  // The noise has to come first: the tree and the firm's texts are laid over it, and what they do
  // not set stays noise. A save that clears or moves foreign bytes then shows up as a difference.
  r = GoodTree(r);
  r.SetFirmName("Kade Trading Ltd.");
  r.SetFirmManager("J. Kade");
  return r;
}

// Runs the manager on the headless terminal with a speaker that records instead of sounding, so
// tests can check screens, signals and the bytes of KADE.CTL together.
class MenuEditorTest : public test::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // WriteControl scrambles with the default key, so a key set in the environment of the test run
    // must not take part.
    unsetenv("KADE_CTL_KEY");
    screen::SetSpeaker(&speaker);
  }
  // The speaker is a member of the fixture and screen:: keeps a pointer to it. It is detached
  // last, so a sound made while the frame is torn down still finds a living object, and before the
  // fixture itself goes.
  void TearDown() override {
    FrameTest::TearDown();
    screen::SetSpeaker(nullptr);
  }
  // KADE.CTL as the door's tools would leave it, scrambled with the default key.
  void WriteControl(const ControlRecord& clear) {
    // Scrambles a copy, so the caller's record stays readable for later comparisons. The stored
    // bytes are kept in before, against which tests check that a file was left alone.
    ControlRecord stored = clear;
    ScrambleControlTexts(stored, kDefaultControlKey);
    before = std::string(reinterpret_cast<const char*>(stored.Bytes().data()), stored.Bytes().size());
    test::WriteFile(dir.File("KADE.CTL"), before);
  }
  std::string Ctl() const { return test::ReadFile(dir.File("KADE.CTL")); }
  // Reads the file through the door's own loader, so tests compare clear texts. Ctl gives the raw,
  // scrambled bytes.
  ControlRecord Saved() const {
    ControlRecord r;
    LoadControlFile(r, dir.File("KADE.CTL"));
    return r;
  }
  // Gives nullptr when no main editor is on the desktop, which is how tests tell that it has
  // closed. It needs a living desktop, so do not call it after app.reset().
  static MenuEditorDialog* Editor() {
    for (TView* v : TProgram::deskTop->Views())
      if (auto* d = dynamic_cast<MenuEditorDialog*>(v)) return d;
    return nullptr;
  }
  // The signals given so far, by kind: 10 (1000 Hz), 11 (440 Hz), 100 (the sweep).
  std::vector<int> Signals() const {
    std::vector<int> kinds;
    std::vector<unsigned> tones;
    for (const auto& e : speaker.events) {
      if (e.kind == screen::RecordingSpeaker::Event::kSound) tones.push_back(e.value);
      if (e.kind != screen::RecordingSpeaker::Event::kNoSound || tones.empty()) continue;
      // The length is tested first, as a sweep is known by its more than 100 tones and not by the
      // one it starts with.
      kinds.push_back(tones.size() > 100 ? 100 : tones.front() == 1000 ? 10 : tones.front() == 440 ? 11 : 0);
      tones.clear();
    }
    return kinds;
  }
  // Opens the editor by its command; the signals are counted from here.
  void Open() {
    App();
    term.Then([this] { speaker.events.clear(); });
    Command(cmMenuEditor);
  }
  // n presses of Tab (from the background: 1 the name, 2 the first screen, 3 its key ...).
  void Tabs(int n) {
    for (int i = 0; i < n; ++i) term.Key(kbTab);
  }

  screen::RecordingSpeaker speaker;
  // The bytes WriteControl stored last, empty if it was not called.
  std::string before;
};

TEST_F(MenuEditorTest, FirstScreenMatchesTheGoldenFile) {
  WriteControl(NoisyTree());
  Open();
  term.Then([&] {
    test::ExpectGoldenScreen(term.Text(), "menueditor/editor.txt");
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(IsBusy(cmMenuEditor));
    EXPECT_EQ(Editor()->helpCtx, hcMenuEditor);
    EXPECT_NE(dynamic_cast<EditorBackground*>(Editor()->current), nullptr) << "no field is selected at first";
  });
  term.Key(kbEsc);
  term.Then([&] { EXPECT_FALSE(IsBusy(cmMenuEditor)); });
  RunToQuit();
}

TEST_F(MenuEditorTest, SubmenuEditorMatchesTheGoldenFile) {
  ControlRecord r = NoisyTree();
  // Menu 2 is Submenu1, as menu 1 is the main menu; "*1*" in the main menu calls it. Entry 10 is
  // the last one, so the golden screen covers the bottom row of a column as well.
  r.SetMenuName(2, "SUB1");
  r.SetScreenName(2, 10, "*DBF001*");
  r.SetEntryKey(2, 10, '0');
  r.SetScreenName(1, 5, "*1*");
  r.SetEntryKey(1, 5, '1');
  WriteControl(r);
  Open();
  term.Key(AltCode('S'));
  term.Then([&] {
    test::ExpectGoldenScreen(term.Text(), "menueditor/submenu_editor.txt");
    EXPECT_EQ(TView::theTopView->helpCtx, hcMenuEditor);
    EXPECT_EQ(Signals(), std::vector<int>{100}) << "the sweep on opening";
  });
  // The first Esc closes the submenu editor, the second the main one.
  term.Key(kbEsc);
  term.Key(kbEsc);
  RunToQuit();
}

// Help is asked for once from a field of the main editor and once inside the submenu editor. Each
// Esc must close just the topmost window, so the main editor is still there after help and submenu
// editor have gone.
TEST_F(MenuEditorTest, F1InBothEditorsShowsTheMenuTreeTopic) {
  WriteControl(NoisyTree());
  Open();
  Tabs(2);
  term.Key(kbF1);
  term.Then([&] { EXPECT_TRUE(term.Shows("The door has a main menu")) << term.Text(); });
  term.Key(kbEsc);
  term.Key(AltCode('S'));
  term.Key(kbF1);
  term.Then([&] { EXPECT_TRUE(term.Shows("The door has a main menu")) << term.Text(); });
  term.Key(kbEsc);
  term.Key(kbEsc);
  term.Then([&] { EXPECT_NE(Editor(), nullptr); });
  term.Key(kbEsc);
  term.Then([&] { EXPECT_EQ(Ctl(), before); });
  RunToQuit();
}

TEST_F(MenuEditorTest, WithoutControlFileItIsCreatedAndTheEditorOpensEmpty) {
  // WriteControl is not called, so there is no KADE.CTL when the command runs. It is created with
  // the size of one record at opening, not at a save.
  Open();
  term.Then([&] {
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Ctl().size(), kControlRecordSize);
    MenuColumnData data;
    Editor()->GetData(&data);
    EXPECT_EQ(data.name.Get(), "");
    for (const auto& row : data.rows) EXPECT_EQ(row.key.Get(), " ") << "an empty key shows as a space";
  });
  term.Key(kbEsc);
  RunToQuit();
}

// OK with the tree as typed: the question comes; Yes writes what was typed, No nothing.
TEST_F(MenuEditorTest, OkAsksToSaveAndYesWritesWhatWasTyped) {
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    // Written anew in each pass, because the Yes pass has changed the file.
    WriteControl(NoisyTree());
    Open();
    Tabs(4);  // the second entry's screen
    term.Type(" MENU1 ");
    term.Key(kbTab);
    term.Type("m");
    term.Key(AltCode('O'));
    term.Then([&] {
      EXPECT_TRUE(term.Shows(kSaveQuestion)) << term.Text();
      EXPECT_EQ(Editor(), nullptr) << "the editor is off the screen when it asks";
      EXPECT_EQ(Ctl(), before) << "nothing written before the answer";
      // The typed values are already in the record in memory when the question comes. The answer
      // decides only about the file.
      EXPECT_EQ(TheControl().ScreenName(1, 2), "MENU1");
    });
    term.Key(AltCode(yes ? 'Y' : 'N'));
    term.Then([&] {
      EXPECT_FALSE(term.Shows(kSaveQuestion));
      EXPECT_FALSE(IsBusy(cmMenuEditor));
      EXPECT_EQ(Signals(), (std::vector<int>{10, 11})) << "OK, then the question's answer";
      if (!yes) {
        EXPECT_EQ(Ctl(), before);
        return;
      }
      // Saved() shows that the texts can be read again, while after keeps the raw bytes for the
      // comparison with before further down.
      const std::string after = Ctl();
      ASSERT_EQ(after.size(), kControlRecordSize);
      ControlRecord saved = Saved();
      EXPECT_EQ(saved.MenuName(1), "MAIN");
      EXPECT_EQ(saved.ScreenName(1, 1), "NEWS");
      EXPECT_EQ(saved.EntryKey(1, 1), 'N');
      EXPECT_EQ(saved.ScreenName(1, 2), "MENU1") << "stored without its blanks";
      EXPECT_EQ(saved.EntryKey(1, 2), 'm') << "keys keep their case";
      EXPECT_EQ(saved.ScreenName(1, 4), "*2*");
      EXPECT_EQ(saved.MenuName(3), "SUB2");
      EXPECT_EQ(saved.ScreenName(3, 1), "PRICES");
      EXPECT_EQ(saved.HeaderText(), "KadeDoor");
      // Every byte the main editor does not own comes back as it was: everything but the
      // header, the version and menu 1's name, screens and keys.
      auto owned = [](std::size_t i) {
        // A name takes 9 bytes, its length and up to 8 characters, so the ten screens of menu 1
        // take 90 bytes. Its ten keys take one byte each. The ranges cover menu 1 only, so a
        // change to a submenu fails the comparison.
        return i < ctl::kSpareText1 || (i >= ctl::kMenuNames && i < ctl::kMenuNames + 9) ||
               (i >= ctl::kScreenNames && i < ctl::kScreenNames + 90) ||
               (i >= ctl::kEntryKeys && i < ctl::kEntryKeys + 10);
      };
      for (std::size_t i = 0; i < kControlRecordSize; ++i)
        if (!owned(i)) {
          EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    });
    RunToQuit();
    // The next pass needs a new program. Without this, Open would go on with the one that has just
    // quit.
    app.reset();
  }
}

TEST_F(MenuEditorTest, CancelEscAndTheCloseIconAskNothingAndWriteNothing) {
  struct Way {
    const char* what;
    std::function<void()> close;
  };
  // The lambdas queue input and do not act at once, so they must be called between Open and
  // RunToQuit.
  const std::vector<Way> ways = {
      {"Enter, the default Cancel", [&] { term.Key(kbEnter); }},
      {"Cancel button", [&] { term.Click(42, 19); }},
      {"Esc", [&] { term.Key(kbEsc); }},
      {"close icon", [&] { term.Click(6, 2); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    WriteControl(NoisyTree());
    Open();
    Tabs(1);
    // Had one of these ways run the checks, the X in the menu's name would bring up a message
    // instead of closing the editor.
    term.Type("X");  // a change that would be refused
    way.close();
    term.Then([&] {
      EXPECT_EQ(Editor(), nullptr);
      EXPECT_FALSE(term.Shows(kSaveQuestion)) << term.Text();
      EXPECT_FALSE(IsBusy(cmMenuEditor));
      EXPECT_EQ(Ctl(), before);
      EXPECT_EQ(Signals(), std::vector<int>{11});
    });
    RunToQuit();
    app.reset();
  }
}

// One refusal of OK: what the file holds (or the sysop typed), the message, the field
// that gets the focus.
struct RefusalCase {
  // change alters the good tree before it is written to the file. focus is a function because the
  // dialog does not exist yet when the table of cases is built; it picks the field from the open
  // editor.
  const char* what;
  std::function<void(ControlRecord&)> change;
  uint16_t message;
  std::function<TView*(MenuEditorDialog&)> focus;
};

// GoogleTest finds this by its name and prints the case's text with a failure, in place of the
// bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

TView* Name(MenuEditorDialog& d) { return d.mainColumn.name; }
// Entries count from 1 as on the screen, the array from 0: Screen(6) gives screens[5].
std::function<TView*(MenuEditorDialog&)> Screen(int entry) {
  return [entry](MenuEditorDialog& d) { return d.mainColumn.screens[static_cast<std::size_t>(entry - 1)]; };
}
std::function<TView*(MenuEditorDialog&)> Key(int entry) {
  return [entry](MenuEditorDialog& d) { return d.mainColumn.keys[static_cast<std::size_t>(entry - 1)]; };
}
TView* SubmenuButton(MenuEditorDialog& d) { return d.submenuButton; }

// Sets screen and key together. An entry with just one of them is refused by the tree check, and
// the check of the field itself would not be reached.
void Entry(ControlRecord& r, int menu, int entry, std::string_view screen, char key) {
  r.SetScreenName(menu, entry, screen);
  r.SetEntryKey(menu, entry, key);
}

class MenuEditorRefusal : public MenuEditorTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MenuEditorRefusal, OkShowsTheMessageFocusesTheFieldAndStaysOpen) {
  const RefusalCase& c = GetParam();
  ControlRecord r = NoisyTree();
  c.change(r);
  WriteControl(r);
  Open();
  // The file holds the bad value from the start, so OK alone is enough to bring up the refusal.
  term.Key(AltCode('O'));
  term.Then([&] {
    EXPECT_TRUE(ShowsString(c.message)) << term.Text();
    EXPECT_EQ(test::ReadFile(dir.File("KADE.CTL")), before);
  });
  term.Key(kbEnter);  // the message's OK
  term.Then([&] {
    ASSERT_NE(Editor(), nullptr) << "the editor stays open";
    EXPECT_EQ(Editor()->current, c.focus(*Editor()));
    // The wish to save stays set while the editor is open after a refusal. The Esc that follows
    // must still end without the question, so leaving by Cancel has to overrule it.
    EXPECT_TRUE(Editor()->SaveWanted);
    EXPECT_FALSE(ShowsString(c.message));
  });
  term.Key(kbEsc);
  term.Then([&] {
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_FALSE(term.Shows(kSaveQuestion));
    EXPECT_EQ(Ctl(), before);
  });
  RunToQuit();
}

// Submenu n is menu n + 1. The good tree calls menu 3 by "*2*" in entry 4, so taking away that
// menu's name sends the focus to Screen(4). Faults inside a submenu cannot be shown in the main
// editor, so they put the focus on the Submenu button. The cases of the second group use complete
// entries, which let the tree check pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuEditorRefusal,
    ::testing::Values(
        // The whole-tree check, in its order.
        RefusalCase{"main menu without name", [](ControlRecord& r) { r.SetMenuName(1, ""); }, kMsgMainNoName, Name},
        RefusalCase{"main menu name of blanks", [](ControlRecord& r) { r.SetMenuName(1, "   "); }, kMsgMainNoName,
                    Name},
        RefusalCase{"main key without screen", [](ControlRecord& r) { r.SetEntryKey(1, 6, 'Q'); }, kMsgMainKeyNoEntry,
                    Screen(6)},
        RefusalCase{"main screen without key", [](ControlRecord& r) { r.SetScreenName(1, 7, "HELP"); },
                    kMsgMainEntryNoKey, Key(7)},
        RefusalCase{"called submenu without name", [](ControlRecord& r) { r.SetMenuName(3, ""); }, kMsgSubmenuUnnamed,
                    Screen(4)},
        RefusalCase{"named submenu not called", [](ControlRecord& r) { r.SetMenuName(4, "SUB3"); }, kMsgSubmenuUncalled,
                    SubmenuButton},
        RefusalCase{"submenu key without screen", [](ControlRecord& r) { r.SetEntryKey(3, 5, 'K'); }, kMsgSubKeyNoEntry,
                    SubmenuButton},
        RefusalCase{"submenu screen without key", [](ControlRecord& r) { r.SetScreenName(3, 2, "LIST"); },
                    kMsgSubEntryNoKey, SubmenuButton},
        RefusalCase{"unnamed submenu with keys", [](ControlRecord& r) { Entry(r, 5, 3, "LIST", 'L'); },
                    kMsgSubKeysNoName, SubmenuButton},
        // The fields' own checks, after the tree passed.
        RefusalCase{"screen name with a dot", [](ControlRecord& r) { Entry(r, 1, 2, "TEXT.ANS", 'T'); }, kMsgScreenName,
                    Screen(2)},
        RefusalCase{"screen name with X", [](ControlRecord& r) { Entry(r, 1, 2, "SCREENX", 'S'); }, kMsgScreenName,
                    Screen(2)},
        RefusalCase{"submenu 5", [](ControlRecord& r) { Entry(r, 1, 2, "*5*", '5'); }, kMsgSubmenuNumber, Screen(2)},
        RefusalCase{"database reference", [](ControlRecord& r) { Entry(r, 1, 2, "*DBX001*", 'F'); }, kMsgDatabaseRef,
                    Screen(2)},
        RefusalCase{"menu name with a blank", [](ControlRecord& r) { r.SetMenuName(1, "MA IN"); }, kMsgScreenName,
                    Name},
        RefusalCase{"key x", [](ControlRecord& r) { Entry(r, 1, 2, "HELP", 'x'); }, kMsgKeyChars, Key(2)},
        RefusalCase{"key minus", [](ControlRecord& r) { Entry(r, 1, 2, "HELP", '-'); }, kMsgKeyChars, Key(2)},
        RefusalCase{"reserved key", [](ControlRecord& r) { Entry(r, 1, 2, "HELP", 'p'); }, kMsgKeyReserved, Key(2)},
        RefusalCase{"the last field is asked first",
                    [](ControlRecord& r) {
                      // Two fields are wrong, and the message is about the key of entry 9, not the
                      // screen of entry 2: the fields are checked from the last to the first.
                      Entry(r, 1, 2, "A.B", 'A');
                      Entry(r, 1, 9, "ZED", 'x');
                    },
                    kMsgKeyChars, Key(9)},
        RefusalCase{"control bytes in a screen name (another tool's file)",
                    [](ControlRecord& r) { Entry(r, 1, 2, std::string("\0\x1B[2J\xFF", 6), 'Z'); }, kMsgScreenName,
                    Screen(2)}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) {
      // GoogleTest takes only letters, digits and underscores in a test name, so blanks and
      // brackets are dropped: "submenu 5" becomes "submenu5". Two cases whose texts differ only in
      // dropped characters would clash. The cast is needed because isalnum must not get a negative
      // value.
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// A refusal about a submenu leaves the focus on the Submenu button; the submenu editor it
// opens starts on the field concerned (given by its place in the dialog), and the next
// opening without a refusal on no field.
TEST_F(MenuEditorTest, TheSubmenuEditorOpensOnTheFieldASubmenuRefusalConcerns) {
  struct Case {
    const char* what;
    std::function<void(ControlRecord&)> change;
    uint16_t message;
    TPoint field;  // upper-left corner in the submenu editor
  };
  // The columns stand 16 apart: menu 3 starts at x 22, menu 4 at 38, menu 5 at 54, with the keys
  // 11 further right. Names are in row 3 and entry n in row 5 + n. So the missing screen of menu
  // 3's entry 5 is at (22, 10) and the missing key of its entry 2 at (22 + 11, 7).
  const std::vector<Case> cases = {
      {"named submenu not called", [](ControlRecord& r) { r.SetMenuName(4, "SUB3"); }, kMsgSubmenuUncalled, {38, 3}},
      {"submenu key without screen", [](ControlRecord& r) { r.SetEntryKey(3, 5, 'K'); }, kMsgSubKeyNoEntry, {22, 10}},
      {"submenu screen without key",
       [](ControlRecord& r) { r.SetScreenName(3, 2, "LIST"); },
       kMsgSubEntryNoKey,
       {33, 7}},
      {"unnamed submenu with keys", [](ControlRecord& r) { Entry(r, 5, 3, "LIST", 'L'); }, kMsgSubKeysNoName, {54, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ControlRecord r = NoisyTree();
    c.change(r);
    WriteControl(r);
    Open();
    term.Key(AltCode('O'));
    term.Then([&] { EXPECT_TRUE(ShowsString(c.message)) << term.Text(); });
    term.Key(kbEnter);  // the message's OK
    term.Key(kbEnter);  // the focused Submenu button
    term.Then([&] {
      ASSERT_TRUE(term.Shows("SubMenu-Editor")) << term.Text();
      // The open submenu editor is the top view, and its current view is the field with the focus.
      TView* focused = dynamic_cast<TGroup*>(TView::theTopView)->current;
      ASSERT_NE(focused, nullptr);
      EXPECT_EQ(focused->GetBounds().a, c.field);
    });
    term.Key(kbEsc);
    // The field is remembered for one opening only. The second opening follows no new refusal, so
    // it must start on the background again.
    term.Key(AltCode('S'));
    term.Then([&] {
      TView* focused = dynamic_cast<TGroup*>(TView::theTopView)->current;
      EXPECT_NE(dynamic_cast<EditorBackground*>(focused), nullptr) << "only the opening after the refusal";
    });
    term.Key(kbEsc);
    term.Key(kbEsc);
    term.Then([&] { EXPECT_EQ(Ctl(), before); });
    RunToQuit();
    app.reset();
  }
}

// The first OK is refused for Submenu3, which remembers a field for the submenu editor. Typing
// "*3*" into the main menu mends that, and the second OK gets past the tree to the bad key of
// entry 2. The submenu editor must then open on no field, as the refusal it would point to no
// longer holds.
TEST_F(MenuEditorTest, ASubmenuRefusalMendedInTheMainEditorIsForgotten) {
  ControlRecord r = NoisyTree();
  r.SetMenuName(4, "SUB3");     // named, not called: the tree refuses
  Entry(r, 1, 2, "HELP", 'x');  // and then a field would
  WriteControl(r);
  Open();
  term.Key(AltCode('O'));
  term.Then([&] { EXPECT_TRUE(ShowsString(kMsgSubmenuUncalled)) << term.Text(); });
  term.Key(kbEnter);
  term.Click(10, 10);  // entry 3's screen
  term.Type("*3*");
  term.Click(21, 10);  // its key
  term.Type("3");
  term.Key(AltCode('O'));
  term.Then([&] { EXPECT_TRUE(ShowsString(kMsgKeyChars)) << term.Text(); });
  term.Key(kbEnter);
  term.Key(AltCode('S'));
  term.Then([&] {
    ASSERT_TRUE(term.Shows("SubMenu-Editor")) << term.Text();
    EXPECT_NE(dynamic_cast<EditorBackground*>(dynamic_cast<TGroup*>(TView::theTopView)->current), nullptr);
  });
  term.Key(kbEsc);
  term.Key(kbEsc);
  term.Then([&] { EXPECT_EQ(Ctl(), before); });
  RunToQuit();
}

TEST_F(MenuEditorTest, ChecksShowTheTrimmedTextInTheFieldsTheyPassed) {
  ControlRecord r = NoisyTree();
  r.SetEntryKey(1, 1, 'x');
  WriteControl(r);
  Open();
  Tabs(4);  // the second entry's screen
  term.Type("  MENU1");
  term.Key(kbTab);
  term.Type("m");
  term.Key(AltCode('O'));  // checked from the last field: entry 2, then entry 1's key
  term.Then([&] { EXPECT_TRUE(ShowsString(kMsgKeyChars)) << term.Text(); });
  term.Key(kbEnter);
  term.Then([&] {
    // The checks ran backwards and stopped at entry 1's key. Entry 2 had passed by then, so its
    // screen name shows without the leading blanks although OK was refused.
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->mainColumn.screens[1]->data, "MENU1");
    EXPECT_NE(term.Row(9).find("\u2502 MENU1      m \u2502"), std::string::npos) << term.Row(9);
    EXPECT_EQ(Editor()->current, Editor()->mainColumn.keys[0]);
  });
  term.Key(kbEsc);
  RunToQuit();
}

// An entry without key shows a space; a click puts the caret beside it, and what is typed
// then must still replace it, as it does in a key that has a character.
TEST_F(MenuEditorTest, TypingIntoAKeyFieldReplacesItsCharacterWhereverTheCaretStands) {
  WriteControl(NoisyTree());
  Open();
  // Entry n stands in screen row 7 + n, so entry 8 is in row 15 and entry 1 in row 8.
  term.Click(21, 15);  // entry 8's key, a space
  term.Type("Z");
  term.Click(20, 8);  // entry 1's key "N", caret before it
  term.Type("M");
  term.Then([&] {
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->mainColumn.keys[7]->data, "Z");
    EXPECT_EQ(Editor()->mainColumn.keys[0]->data, "M");
  });
  term.Key(kbEsc);
  RunToQuit();
}

TEST_F(MenuEditorTest, SubmenuEditorOkStoresTheFourMenusAndCancelNothing) {
  WriteControl(NoisyTree());
  Open();
  term.Key(AltCode('S'));
  Tabs(1);  // Submenu1's name
  term.Type("SUB1");
  term.Key(kbTab);
  term.Type("INTRO");
  term.Key(kbTab);
  term.Type("I");
  term.Key(AltCode('O'));
  term.Then([&] {
    EXPECT_FALSE(term.Shows("SubMenu-Editor"));
    ASSERT_NE(Editor(), nullptr);
    // OK in the submenu editor puts its four menus into the record in memory. SUB2, which was not
    // touched, must come through the same way.
    EXPECT_EQ(TheControl().MenuName(2), "SUB1");
    EXPECT_EQ(TheControl().ScreenName(2, 1), "INTRO");
    EXPECT_EQ(TheControl().EntryKey(2, 1), 'I');
    EXPECT_EQ(TheControl().MenuName(3), "SUB2");
    EXPECT_EQ(Ctl(), before) << "only the main editor's save writes";
    EXPECT_EQ(Signals(), (std::vector<int>{100, 10}));
  });
  term.Key(AltCode('S'));
  // Three columns of 21 fields make 63, and one more Tab reaches the name in the fourth.
  Tabs(64);  // Submenu4's name: a name and 20 fields per column
  term.Type("ZZZ");
  term.Key(kbEsc);
  term.Then([&] {
    ASSERT_NE(Editor(), nullptr);
    // Esc drops what was typed in this opening only. Its signals, 100 and 11, follow the 100 and
    // 10 of the first opening.
    EXPECT_EQ(TheControl().MenuName(5), "");
    EXPECT_EQ(Signals(), (std::vector<int>{100, 10, 100, 11}));
  });
  term.Key(kbEsc);
  term.Then([&] { EXPECT_EQ(Ctl(), before); });
  RunToQuit();
}

TEST_F(MenuEditorTest, SubmenuFieldsCheckThemselvesButTheTreeOnlyInTheMainEditor) {
  WriteControl(NoisyTree());
  Open();
  term.Key(AltCode('S'));
  // 3 * 21 + 2 = 65, one past the name, which is left empty on purpose.
  Tabs(65);  // Submenu4's first screen: keys but no name
  term.Type("LIST");
  term.Key(kbTab);
  term.Type("x");
  term.Key(AltCode('O'));
  term.Then([&] { EXPECT_TRUE(ShowsString(kMsgKeyChars)) << term.Text(); });
  term.Key(kbEnter);
  // The refused key has the focus again, so deleting and typing mends it in place.
  term.Key(kbBack);
  term.Type("L");
  term.Key(AltCode('O'));
  term.Then([&] {
    EXPECT_FALSE(term.Shows("SubMenu-Editor")) << "no tree check in the submenu editor";
    EXPECT_EQ(TheControl().EntryKey(5, 1), 'L');
  });
  // Now the main editor's OK runs the tree check over the record the submenu editor has filled,
  // and finds menu 5 with an entry but no name.
  term.Key(AltCode('O'));
  term.Then([&] { EXPECT_TRUE(ShowsString(kMsgSubKeysNoName)) << term.Text(); });
  term.Key(kbEnter);
  term.Then([&] {
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->current, Editor()->submenuButton);
  });
  term.Key(kbEnter);  // the focused Submenu button opens the submenu editor again
  term.Then([&] { EXPECT_TRUE(term.Shows("SubMenu-Editor")) << term.Text(); });
  term.Key(kbEsc);
  term.Key(kbEsc);
  term.Then([&] { EXPECT_EQ(Ctl(), before); });
  RunToQuit();
}

// Texts of another tool: longer than their fields, control bytes, keys of code 0 or
// beyond ASCII. They show cut or as they are; a save writes what the editor holds.
TEST_F(MenuEditorTest, OddTextsOfAnotherToolShowAndSaveWhatTheEditorHolds) {
  ControlRecord r = NoisyTree();
  // The length byte claims 200 characters where the field has room for 8. The text has to be cut
  // to the field, which gives "MAINMENU", and the save must store 8 as the length.
  r.Bytes()[ctl::kMenuNames] = 200;  // the main menu's name: "MAIN" and more behind
  std::memcpy(&r.Bytes()[ctl::kMenuNames + 1], "MAINMENU", 8);
  r.SetFirmName(std::string(30, 'F') + "\r\x03" + std::string(28, 'G'));
  r.SetFirmManager("\x1B[31mred\x07");
  // A key of code 0 counts as empty. The editor holds it as a space, and a space is what the save
  // writes.
  r.SetEntryKey(1, 7, '\0');
  Entry(r, 3, 2, "\xE1\x82", '\xE1');  // a submenu entry the main editor does not show
  r.SetMenuName(3, "SUB2");
  WriteControl(r);
  Open();
  term.Then([&] {
    EXPECT_NE(term.Row(5).find("MAINMENU"), std::string::npos) << term.Text();
    EXPECT_NE(term.Text().find("FFFFFFFFFF"), std::string::npos);
    EXPECT_NE(term.Text().find("←[31mred•"), std::string::npos) << "control bytes as their glyphs";
  });
  term.Key(AltCode('O'));
  term.Then([&] { EXPECT_TRUE(term.Shows(kSaveQuestion)) << term.Text(); });
  term.Key(AltCode('Y'));
  term.Then([&] {
    const std::string after = Ctl();
    EXPECT_EQ(static_cast<uint8_t>(after[ctl::kMenuNames]), 8) << "the name as the editor holds it";
    ControlRecord saved = Saved();
    EXPECT_EQ(saved.MenuName(1), "MAINMENU");
    EXPECT_EQ(saved.EntryKey(1, 7), ' ');
    // The main editor does not show menu 3, so its bytes beyond ASCII must come through the save
    // unchanged, like the firm's texts with their control bytes.
    EXPECT_EQ(saved.ScreenName(3, 2), "\xE1\x82");
    EXPECT_EQ(saved.EntryKey(3, 2), '\xE1');
    EXPECT_EQ(saved.FirmName(), r.FirmName());
    EXPECT_EQ(saved.FirmManager(), r.FirmManager());
  });
  RunToQuit();
}

TEST_F(MenuEditorTest, AFailingSaveEndsThroughTheRunTimeErrorAndKeepsTheOldFile) {
  WriteControl(NoisyTree());
  // Declared outside the queued step so that the limit lasts until the save has failed and can be
  // lifted afterwards.
  std::unique_ptr<test::FileSizeLimit> fullDisk;
  Open();
  term.Key(AltCode('O'));
  // Set only once the question is up, so opening the editor still works and the writing after Yes
  // is what fails, at 100 bytes.
  term.Then([&] { fullDisk = std::make_unique<test::FileSizeLimit>(100); });
  term.Key(AltCode('Y'));
  try {
    RunToQuit();
    ADD_FAILURE() << "the failing write must end the program";
  } catch (const RunError& e) {
    EXPECT_FALSE(e.isHalt());
    EXPECT_NE(e.code(), 0);
    EXPECT_EQ(e.subject(), "writing KADE.CTL") << "the error notice names the file";
  }
  // Lifted before the checks, so that nothing after this point runs under the limit.
  fullDisk.reset();
  EXPECT_EQ(Ctl(), before);
  EXPECT_EQ(test::FolderNames(dir.path()), (std::vector<std::string>{"BBS.LOG", "KADE.CFG", "KADE.CTL", "KADEMGR.TVR"}))
      << "no temporary file left behind";
  // The flag must be cleared on this way out too, where the error leaves the editor's command
  // early.
  EXPECT_FALSE(IsBusy(cmMenuEditor));
}

TEST_F(MenuEditorTest, AControlFileThatCannotBeReadEndsThroughTheRunTimeErrorAndStaysAsItWas) {
  const std::string cut(100, 'k');  // shorter than one record
  // A missing file is created, but one that exists and is too short must be reported and left
  // alone. Treating it as missing would overwrite the sysop's data with an empty record.
  test::WriteFile(dir.File("KADE.CTL"), cut);
  Open();
  try {
    RunToQuit();
    ADD_FAILURE() << "the failing read must end the program";
  } catch (const RunError& e) {
    EXPECT_FALSE(e.isHalt());
    EXPECT_EQ(e.subject(), "loading KADE.CTL") << "the error notice names the file";
  }
  EXPECT_EQ(Ctl(), cut);
  EXPECT_FALSE(IsBusy(cmMenuEditor));
}

TEST_F(MenuEditorTest, AProgramEndingWhileTheEditorIsOpenAsksNothing) {
  WriteControl(NoisyTree());
  Open();
  Tabs(1);
  term.Type("NEW");
  // The error is thrown inside the event loop and comes out of RunToQuit. At that moment the
  // editor holds typed text that was not saved.
  term.Then([] { throw RunError(255); });  // Ctrl-C while the editor is open
  try {
    RunToQuit();
    ADD_FAILURE();
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 255);
    EXPECT_EQ(e.subject(), "");
  }
  // The error passed the editor by without closing it. Check this before app.reset(), as Editor()
  // looks through the desktop's views.
  ASSERT_NE(Editor(), nullptr) << "still on the desktop";
  app.reset();  // the desktop goes with its views: no question, nothing written
  EXPECT_EQ(Ctl(), before);
  EXPECT_FALSE(IsBusy(cmMenuEditor));
}

TEST(MenuEditorStream, TheEditorsViewsTravelAsTheirBaseViews) {
  // The stream finds a view's type by its registration, so this has to come before the first Put
  // or Get. No program is running here, hence a plain TEST without the fixture.
  RegisterMenuEditorTypes();
  EditorBackground background(TRect(1, 1, 73, 19));
  ScreenNameLine screen(TRect(6, 3, 16, 4), 8);
  screen.data = "*DBF001*";
  EntryKeyLine key(TRect(17, 6, 20, 7), 1);
  key.data = "K";
  TMemoryStream s;
  s.Put(&background);
  s.Put(&screen);
  s.Put(&key);
  // Back to the start for reading. The views come out in the order they went in, so the three Get
  // calls must keep the order of the Put calls.
  s.Seek(0);
  auto back = Downcast<EditorBackground>(s.Get());
  auto screenBack = Downcast<ScreenNameLine>(s.Get());
  auto keyBack = Downcast<EntryKeyLine>(s.Get());
  ASSERT_TRUE(s.ok());
  // Downcast gives an empty pointer if the view is of another type, so this stops the test before
  // the pointers are used.
  ASSERT_TRUE(back && screenBack && keyBack);
  EXPECT_EQ(back->GetBounds(), TRect(1, 1, 73, 19));
  EXPECT_TRUE(back->options & ofSelectable);
  EXPECT_EQ(screenBack->data, "*DBF001*");
  EXPECT_EQ(screenBack->maxLen, 8);
  EXPECT_EQ(keyBack->data, "K");
  EXPECT_EQ(FindStreamType(kScreenNameLineType)->name, "ScreenNameLine");
  EXPECT_EQ(FindStreamType(kEntryKeyLineType)->name, "EntryKeyLine");
}

}  // namespace
}  // namespace kade
