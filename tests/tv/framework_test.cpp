// The framework driven on the headless terminal: a small application with a menu bar, a
// status line and dialogs, scripted keys and mouse clicks, the screen read back as text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/term/headless.h"
#include "tv/app.h"
#include "tv/dialogs.h"
#include "tv/gadgets.h"
#include "tv/menus.h"
#include "tv/msgbox.h"
#include "tv/resfile.h"
#include "tv/window.h"

namespace kade::tv {
namespace {

// Runs a small application through its real event loop on a terminal without a screen. Tests queue
// keys, clicks, pauses, resizes and Then callbacks, and the loop plays them in that order, so a
// callback sees the screen as the input before it left it. Commands that the framework does not
// use up end in TestApp, which records them and runs a dialog for one of them. Most tests finish
// through RunApp, which adds the quitting key last, so everything else must be queued before it. A
// few tests check views or stream errors without running the loop.
constexpr uint16_t cmFirst = 1000, cmSecond = 1001, cmThird = 1002, cmDialog = 1003;

class TestApp : public TApplication {
 public:
  // Init is called in this body, when the object is already a TestApp, so virtual calls made from
  // it reach the overrides below; from a base class constructor they would not.
  explicit TestApp(term::Terminal& t) : TApplication(t) { Init(); }
  TMenuBar* InitMenuBar(TRect r) override {
    // Rectangles leave out their b edge, so this keeps exactly the top row.
    r.b.y = r.a.y + 1;
    return new TMenuBar(r, NewMenu({
                               SubMenu("~F~ile", 0,
                                       {MenuItem("~F~irst", cmFirst, kbNoKey, 3), MenuItem("~S~econd", cmSecond),
                                        MenuLine(), MenuItem("E~x~it", cmQuit, AltCode('X'), 0, "Alt-X")}),
                               SubMenu("~E~dit", 0,
                                       {MenuItem("~T~hird", cmThird, kbF3, 0, "F3"), MenuItem("", cmSecond),
                                        MenuItem("~D~ialog", cmDialog)}),
                           }));
  }
  TStatusLine* InitStatusLine(TRect r) override {
    r.a.y = r.b.y - 1;
    // The one entry covers the whole range of 16-bit help contexts. Items with an empty text take
    // no room on the line but still turn their key into a command; the tests use F10, Alt-F3, F5
    // and Ctrl-F5 in this way.
    return new TStatusLine(r, {{0,
                                0xFFFF,
                                {{"~Alt-X~ Exit", AltCode('X'), cmQuit},
                                 {"~F2~ Second", kbF2, cmSecond},
                                 {"", kbF10, cmMenu},
                                 {"", kbAltF3, cmClose},
                                 {"", kbF5, cmZoom},
                                 {"", kbCtrlF5, cmResize}}}});
  }
  void HandleEvent(TEvent& e) override {
    // The base class goes first and clears what it handles, so commands such as cmQuit do not get
    // into the list.
    TApplication::HandleEvent(e);
    if (e.what == evCommand) {
      commands.push_back(e.message.command);
      // The dialog runs its own loop inside this call and goes on playing the same script, which
      // is how the keys queued after the menu choice reach it.
      if (e.message.command == cmDialog) RunDialog();
      ClearEvent(e);
    }
  }
  void RunDialog() {
    // Positions in the dialog are relative to it, and the dialog to the desktop, which starts one
    // screen row down. A view at row 8 of the dialog is therefore on screen row 3 + 1 + 8 = 12.
    auto* d = new TDialog(TRect(10, 3, 50, 15), "Test dialog");
    auto* radio = new TRadioButtons(TRect(3, 3, 20, 5), {"~O~ne", "~T~wo"});
    d->Insert(radio);
    d->Insert(new TLabel(TRect(2, 2, 20, 3), "~C~hoice", radio));
    // The leading \x03 centres the line. The literal is split because a hex escape takes in all
    // hex digits that follow, and C and e would be read as part of it.
    d->Insert(new TStaticText(TRect(22, 2, 38, 6),
                              "\x03"
                              "Centred\rline two"));
    d->Insert(new TButton(TRect(3, 8, 13, 10), "O~K~", cmOK, bfDefault));
    d->Insert(new TButton(TRect(15, 8, 25, 10), "Cancel", cmCancel, bfNormal));
    // Leaves the focus on the radio buttons, which the tests rely on: their first Down moves from
    // One to Two, and their first Tab goes to OK.
    d->SelectNext(false);
    // The dialog's data is one 16-bit number, the index of the chosen radio button. A dialog that
    // is cancelled does not write it, so the old value is stored back unchanged.
    uint16_t data = radioValue;
    dialogResult = ExecuteDialog(d, &data);
    radioValue = data;
  }
  void Idle() override {
    TApplication::Idle();
    // Both views are null unless a test has created them.
    if (clock) clock->Update();
    if (heap) heap->Update();
  }
  TClockView* clock = nullptr;
  THeapView* heap = nullptr;
  std::vector<uint16_t> commands;
  uint16_t dialogResult = 0;
  uint16_t radioValue = 0;
};

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The source is static and one test changes it, so it is set again before each test. The
    // number is in kilobytes: the view shows it as 123456K.
    THeapView::source = [] { return 123456LL; };
  }
  term::HeadlessTerminal term;
  // Runs the app until the script ends with Alt-X.
  void RunApp(TestApp& app) {
    // Goes to the end of the queue, so a test has to queue all its own input before it calls this.
    term.Key(AltCode('X'));
    app.Run();
  }
};

TEST_F(FrameworkTest, DrawsMenuBarStatusLineAndDesktop) {
  TestApp app(term);
  term.Then([&] {
    EXPECT_EQ(term.Row(0).substr(0, 14), "  File  Edit  ");
    EXPECT_NE(term.Row(24).find("Alt-X Exit  F2 Second"), std::string::npos);
    // Row returns UTF-8, in which each of these shade characters takes three bytes: nine bytes are
    // three cells.
    EXPECT_EQ(term.Row(5).substr(0, 9), "░░░");
  });
  RunApp(app);
  EXPECT_EQ(app.endState, cmQuit);
}

TEST_F(FrameworkTest, F10OpensTheFirstMenuAndEnterSendsItsFirstCommand) {
  TestApp app(term);
  term.Key(kbF10);
  term.Key(kbDown);
  term.Then([&] {
    // The box hangs below the bar: its border is on row 1, First on row 2, Second on row 3, the
    // line on row 4 and Exit on row 5.
    EXPECT_NE(term.Row(2).find("First"), std::string::npos) << term.Text();
    EXPECT_NE(term.Row(5).find("Exit"), std::string::npos);
    EXPECT_NE(term.Row(5).find("Alt-X"), std::string::npos);
    EXPECT_EQ(TProgram::menuHelpCtx, 3);
  });
  term.Key(kbEnter);
  term.Then([&] { EXPECT_EQ(term.Row(2).find("First"), std::string::npos) << "menu closed"; });
  RunApp(app);
  ASSERT_EQ(app.commands.size(), 1u);
  EXPECT_EQ(app.commands[0], cmFirst);
}

TEST_F(FrameworkTest, AltHotKeyArrowsAndItemHotKeys) {
  TestApp app(term);
  term.Key(AltCode('E'));
  term.Then([&] {
    EXPECT_NE(term.Text().find("Third"), std::string::npos);
    std::string t = term.Text();
    EXPECT_EQ(t.find("Second"), t.rfind("Second")) << "only the status line's: the empty item is dropped";
    EXPECT_NE(term.Row(3).find("Dialog"), std::string::npos) << t;
  });
  // Left moves to the File menu with its box open, so the letter s chooses Second there.
  term.Key(kbLeft);  // to File
  term.Key('s', 's');
  term.Key(kbF3);  // a shortcut from the desktop
  RunApp(app);
  EXPECT_EQ(app.commands, (std::vector<uint16_t>{cmSecond, cmThird}));
}

TEST_F(FrameworkTest, MouseClickOnTitleOpensMenuAndOnItemChoosesIt) {
  TestApp app(term);
  term.Click(3, 0);
  term.Then([&] { EXPECT_NE(term.Row(3).find("Second"), std::string::npos) << term.Text(); });
  term.Click(5, 3);
  // This click quits the application, so the test calls Run directly and needs no Alt-X from
  // RunApp.
  term.Click(2, 24);  // status line Alt-X item: quits
  app.Run();
  EXPECT_EQ(app.commands, (std::vector<uint16_t>{cmSecond}));
  EXPECT_EQ(app.endState, cmQuit);
}

TEST_F(FrameworkTest, EscClosesMenuWithoutCommand) {
  TestApp app(term);
  term.Key(AltCode('F'));
  term.Key(kbEsc);
  term.Key(kbEsc);
  term.Then([&] { EXPECT_EQ(term.Text().find("First"), std::string::npos); });
  RunApp(app);
  EXPECT_TRUE(app.commands.empty());
}

TEST_F(FrameworkTest, DialogDrawsAndEndsWithDefaultButton) {
  TestApp app(term);
  term.Key(AltCode('E'));
  term.Key('d', 'd');
  term.Then([&] {
    std::string t = term.Text();
    EXPECT_NE(term.Row(4).find("Test dialog"), std::string::npos) << t;
    EXPECT_NE(term.Row(7).find("(•) One"), std::string::npos) << t;
    EXPECT_NE(term.Row(8).find("( ) Two"), std::string::npos) << t;
    EXPECT_NE(term.Row(6).find("Choice"), std::string::npos);
    EXPECT_NE(term.Row(6).find("  Centred  "), std::string::npos);
    EXPECT_NE(term.Row(7).find("line two"), std::string::npos);
    EXPECT_NE(term.Row(12).find("OK"), std::string::npos);
    EXPECT_NE(term.Row(12).find("Cancel"), std::string::npos);
  });
  // The choice goes from index 0 to 1. Enter then presses OK, the default button, although the
  // focus is still on the radio buttons, and the 1 is stored.
  term.Key(kbDown);  // radio buttons have the focus: moves to Two
  term.Key(kbEnter);
  RunApp(app);
  EXPECT_EQ(app.dialogResult, cmOK);
  EXPECT_EQ(app.radioValue, 1);
}

TEST_F(FrameworkTest, DialogEscCancelsAndKeepsData) {
  TestApp app(term);
  app.radioValue = 0;
  term.Key(AltCode('E'));
  term.Key('d', 'd');
  term.Key('t', 't');  // hot key of the second radio item
  term.Key(kbEsc);
  RunApp(app);
  EXPECT_EQ(app.dialogResult, cmCancel);
  EXPECT_EQ(app.radioValue, 0);
}

TEST_F(FrameworkTest, TabMovesFocusAndAButtonTakesTheDefault) {
  TestApp app(term);
  term.Key(AltCode('E'));
  term.Key('d', 'd');
  term.Key(kbTab);  // OK
  // A button with the focus takes over the default, so Enter now presses Cancel and not OK.
  term.Key(kbTab);  // Cancel: now the default
  term.Key(kbEnter);
  RunApp(app);
  EXPECT_EQ(app.dialogResult, cmCancel);
}

TEST_F(FrameworkTest, MessageBoxShowsTextAndButtonsAndSignals) {
  std::vector<uint16_t> signals;
  // The callback is kept outside the test and refers to a local vector, so it has to be taken out
  // again before the test returns.
  SetMessageBoxSignal([&](uint16_t k) { signals.push_back(k); });
  TestApp app(term);
  uint16_t r1 = 0, r2 = 0;
  term.Then([&] {
    EXPECT_NE(term.Text().find("Error"), std::string::npos);
    EXPECT_NE(term.Text().find("Hello there"), std::string::npos);
  });
  term.Key(kbEnter);
  term.Key(kbEsc);
  // A command handler would do the same from inside the loop.
  r1 = MessageBox("\x03Hello there", mfError | mfOKButton);
  EXPECT_EQ(r1, cmOK);
  term.Then([&] {
    EXPECT_NE(term.Text().find("Confirm"), std::string::npos);
    EXPECT_NE(term.Text().find("Yes"), std::string::npos);
    EXPECT_NE(term.Text().find("No"), std::string::npos);
  });
  r2 = MessageBox("Really?", mfConfirmation | mfYesButton | mfNoButton);
  EXPECT_EQ(r2, cmCancel);
  EXPECT_EQ(signals, (std::vector<uint16_t>{10, 11}));
  SetMessageBoxSignal(nullptr);
}

TEST_F(FrameworkTest, ClockAndHeapViewsShowNineCharacters) {
  TestApp app(term);
  app.clock = new TClockView(TRect(71, 0, 80, 1));
  app.heap = new THeapView(TRect(70, 24, 79, 25));
  app.Insert(app.clock);
  app.Insert(app.heap);
  // The views are refreshed from Idle, so the script has to let time pass before it looks at them.
  term.Pause(1000);
  term.Then([&] {
    EXPECT_EQ(term.Row(0).substr(term.Row(0).size() - 9), " 09:05:08") << term.Row(0);
    EXPECT_NE(term.Row(24).find("123456K"), std::string::npos);
    // Too many digits for nine columns: the next unit.
    THeapView::source = [] { return 150LL * 1024 * 1024; };  // 150 GB
  });
  term.Pause(1000);
  // 157286400 kilobytes and their unit would need ten characters. Divided by 1024 they are
  // 153600M, set to the right in the nine columns.
  term.Then([&] { EXPECT_EQ(term.Row(24).substr(70, 9), "  153600M") << term.Row(24); });
  RunApp(app);
}

TEST_F(FrameworkTest, OnlyChangedCellsAreSent) {
  TestApp app(term);
  uint64_t before = 0;
  // Lets the first full screen go out, so that the count taken next covers only what the menu
  // causes.
  term.Pause(10);
  term.Then([&] { before = term.cellsSent(); });
  term.Key(AltCode('F'));
  term.Then([&] {
    uint64_t sent = term.cellsSent() - before;
    EXPECT_GT(sent, 10u);
    // The full screen is 80 x 25, or 2000 cells, so a complete redraw would be far over this
    // limit.
    EXPECT_LT(sent, 300u) << "opening a menu sends its box, not the screen";
  });
  term.Key(kbEsc);
  term.Key(kbEsc);
  RunApp(app);
}

TEST_F(FrameworkTest, ResizeMovesStatusLineAndDesktop) {
  TestApp app(term);
  term.ResizeTo(100, 30);
  term.Then([&] {
    EXPECT_NE(term.Row(29).find("Alt-X Exit"), std::string::npos);
    EXPECT_EQ(TProgram::deskTop->size.x, 100);
    // Of the 30 rows one goes to the menu bar and one to the status line.
    EXPECT_EQ(TProgram::deskTop->size.y, 28);
  });
  RunApp(app);
}

TEST_F(FrameworkTest, EightyByTwentyFourPutsTheStatusLineOnTheLastRow) {
  term::HeadlessTerminal small(80, 24);
  TestApp app(small);
  small.Then([&] {
    EXPECT_NE(small.Row(23).find("Alt-X Exit  F2 Second"), std::string::npos) << small.Text();
    EXPECT_EQ(TProgram::deskTop->size.y, 22);
  });
  // RunApp queues its key on the fixture's terminal, not on this one, so the quitting key is added
  // here by hand.
  small.Key(AltCode('X'));
  app.Run();
  EXPECT_EQ(app.endState, cmQuit);
}

// Below 80 x 24 the terminal shows one line asking for a larger window; what is typed on it
// does nothing; when the window grows the whole screen comes back as it was.
TEST_F(FrameworkTest, BelowEightyByTwentyFourANoticeUntilTheWindowGrows) {
  TestApp app(term);
  // High enough but one column too narrow: one side below the limit is enough for the notice. Its
  // text has 53 characters, so 26 spaces fill the row of 79, and 7 the row of 60 further down.
  term.ResizeTo(79, 30);
  term.Then([&] {
    EXPECT_EQ(term.Row(0), std::string("Please make the window at least 80 x 24 (now 79 x 30)") + std::string(26, ' '))
        << term.Text();
    EXPECT_FALSE(term.Shows("Alt-X Exit"));
  });
  term.ResizeTo(60, 20);
  term.Key(kbF10);  // typed blind: dropped
  term.Key(kbF2);
  term.Then([&] {
    EXPECT_EQ(term.Row(0), std::string("Please make the window at least 80 x 24 (now 60 x 20)") + std::string(7, ' '));
    EXPECT_EQ(
        term.Text(), term.Row(0) + "\n" +
                         [] {
                           std::string blank;
                           for (int y = 1; y < 20; ++y) blank += std::string(60, ' ') + "\n";
                           return blank;
                         }())
        << "one line on a blank terminal of 60 x 20";
  });
  // Exactly 80 x 24 already counts as large enough.
  term.ResizeTo(80, 24);
  term.Then([&] {
    EXPECT_EQ(term.Row(0).substr(0, 14), "  File  Edit  ") << term.Text();
    EXPECT_NE(term.Row(23).find("Alt-X Exit"), std::string::npos) << term.Text();
    EXPECT_EQ(term.Row(5).substr(0, 9), "░░░");
  });
  RunApp(app);
  // F2 is the shortcut of cmSecond, so had it got through, that command would be in the list.
  EXPECT_EQ(app.commands, std::vector<uint16_t>{}) << "nothing typed on the notice arrived";
}

// Alt-X, the way out, gets through the notice: it ends the program in order (a halt with
// exit code 0) even from a dialog, where it does nothing while the screen shows.
TEST_F(FrameworkTest, AltXOnTheNoticeEndsTheProgramFromAnOpenDialog) {
  TestApp app(term);
  term.Key(AltCode('E'));
  term.Key('d', 'd');
  term.Key(AltCode('X'));  // the dialog is seen: nothing
  term.Then([&] { EXPECT_TRUE(term.Shows("Test dialog")) << term.Text(); });
  term.ResizeTo(60, 20);
  term.Key(AltCode('X'));
  // The halt travels as an exception through the dialog's loop and out of Run, so returning
  // normally would be the failure here.
  try {
    app.Run();
    ADD_FAILURE() << "the program went on";
  } catch (const RunError& error) {
    EXPECT_TRUE(error.isHalt());
    EXPECT_EQ(error.code(), 0);
  }
  // RunDialog assigns the result only after ExecuteDialog returns, which the exception prevented,
  // so the initial 0 is still there.
  EXPECT_EQ(app.dialogResult, 0) << "the dialog did not end by a button";
}

TEST_F(FrameworkTest, BrokenResourceStreamGivesTheScreenBackFirst) {
  TestApp app(term);
  EXPECT_THROW(StopOnStreamError(stReadError, 0), RunError);
  // Checked after the throw: the terminal was suspended once and is no longer started, so an error
  // text printed later lands on the normal screen.
  EXPECT_EQ(term.suspends(), 1);
  EXPECT_FALSE(term.started());
}

TEST_F(FrameworkTest, ScriptEndingThrowsInsteadOfHanging) {
  TestApp app(term);
  // Nothing is queued, so the loop runs out of input at once. The exception makes a test that
  // forgets its quitting key fail and not wait forever.
  EXPECT_THROW(app.Run(), term::ScriptEnded);
}

// The CP437 characters of n cells of row y from column x.
std::string Cells(const term::HeadlessTerminal& t, int x, int y, int n) {
  std::string r;
  // Takes one byte for each cell, so positions in the result are columns, unlike in the UTF-8 text
  // of Row.
  for (int i = 0; i < n; ++i) r.push_back(static_cast<char>(t.CellAt(x + i, y).ch));
  return r;
}

// A view that records the order of Valid and data calls.
class Probe : public TView {
 public:
  // All probes write to the caller's vector, which has to outlive them.
  Probe(std::vector<int>& log, int id, bool valid) : TView(TRect(0, 0, 1, 1)), log_(log), id_(id), valid_(valid) {}
  bool Valid(uint16_t) override {
    log_.push_back(id_);
    return valid_;
  }
  size_t DataSize() override { return 1; }
  void GetData(void* rec) override { *static_cast<uint8_t*>(rec) = static_cast<uint8_t>(id_); }
  void SetData(const void* rec) override { got = *static_cast<const uint8_t*>(rec); }
  // A data byte is between 0 and 255, so -1 means that SetData was not called.
  int got = -1;

 private:
  std::vector<int>& log_;
  int id_;
  bool valid_;
};

TEST(GroupOrder, ValidFromLastToFirstAndDataInInsertionOrder) {
  std::vector<int> log;
  TGroup g(TRect(0, 0, 10, 10));
  auto* a = new Probe(log, 1, true);
  auto* b = new Probe(log, 2, false);
  auto* c = new Probe(log, 3, true);
  g.Insert(a);
  g.Insert(b);
  g.Insert(c);
  EXPECT_FALSE(g.Valid(cmOK));
  EXPECT_EQ(log, (std::vector<int>{3, 2})) << "stops at the first refusal";
  uint8_t rec[3] = {0, 0, 0};
  // This has to hold before GetData runs, because the group writes that many bytes into the
  // three-byte array.
  ASSERT_EQ(g.DataSize(), 3u);
  g.GetData(rec);
  EXPECT_EQ(rec[0], 1);
  EXPECT_EQ(rec[2], 3);
  const uint8_t in[3] = {7, 8, 9};
  // Each view takes its own share of the record, one byte here, so the first inserted gets 7 and
  // the last 9.
  g.SetData(in);
  EXPECT_EQ(a->got, 7);
  EXPECT_EQ(c->got, 9);
}

TEST_F(FrameworkTest, WindowsClipAndCastShadows) {
  TestApp app(term);
  auto* back = new TWindow(TRect(2, 2, 30, 12), "Back", 1);
  auto* front = new TWindow(TRect(10, 5, 40, 15), "Front", 2);
  TProgram::deskTop->Insert(back);
  TProgram::deskTop->Insert(front);
  term.Then([&] {
    // Front's frame lies over the back window; its shadow darkens two columns on the right
    // and the row below.
    EXPECT_NE(term.Row(6).find("Front"), std::string::npos);
    // Front covers columns 10 to 39 and screen rows 6 to 15. Its shadow is set off by two columns
    // and one row: it lies on columns 40 and 41 at the side and starts at column 12 on row 16.
    EXPECT_EQ(term.CellAt(40, 8).attr, TView::shadowAttr);
    EXPECT_EQ(term.CellAt(41, 8).attr, TView::shadowAttr);
    EXPECT_EQ(term.CellAt(42, 8).attr, 0x71) << "the desktop beyond the shadow";
    EXPECT_EQ(term.CellAt(12, 16).attr, TView::shadowAttr);
    EXPECT_EQ(term.CellAt(11, 16).attr, 0x71);
    // Redrawing the back window alone keeps it behind.
    back->DrawView();
  });
  // Gives the loop a turn, so that the redraw made in the callback is on the terminal when the
  // next check looks.
  term.Pause(1);
  term.Then([&] {
    EXPECT_NE(term.Row(6).find("Front"), std::string::npos);
    EXPECT_EQ(term.CellAt(10, 6).ch, 0xC9) << "the front window's corner is still there";
    EXPECT_EQ(term.CellAt(1, 1).attr, 0x71);
  });
  // Alt with a digit selects the window of that number; Back was created with number 1.
  term.Key(AltCode('1'));  // brings the back window to the front
  term.Then([&] {
    EXPECT_EQ(TProgram::deskTop->current, back);
    EXPECT_EQ(term.CellAt(2, 3).ch, 0xC9) << "active frame: double line";
    EXPECT_EQ(term.CellAt(10, 6).ch, ' ') << "the back window's inside is in front now";
  });
  term.Key(kbAltF3);  // closes it
  term.Then([&] {
    EXPECT_TRUE(TView::CommandEnabled(cmClose)) << "the front window is left";
    EXPECT_EQ(TProgram::deskTop->current, front);
    EXPECT_EQ(term.Row(3).find("Back"), std::string::npos);
  });
  // Starts from (10, 5, 40, 15). Right and Down move the window to (11, 6, 41, 16), and Shift with
  // Right moves only its right edge, to 42. Enter accepts the new bounds.
  term.Key(kbCtrlF5);  // move by keyboard
  term.Key(kbRight);
  term.Key(kbDown);
  term.Key(kbRight, 0, kbLeftShift);  // Shift: grow
  term.Key(kbEnter);
  term.Then([&] { EXPECT_EQ(front->GetBounds(), TRect(11, 6, 42, 16)); });
  term.Key(kbF5);  // zoom
  term.Then([&] { EXPECT_EQ(front->size, TProgram::deskTop->size); });
  term.Key(kbAltF3);
  term.Then([&] { EXPECT_FALSE(TView::CommandEnabled(cmClose)) << "no window left"; });
  RunApp(app);
}

TEST_F(FrameworkTest, DraggingTheTitleMovesTheWindow) {
  TestApp app(term);
  auto* w = new TWindow(TRect(5, 5, 35, 15), "Drag me", wnNoNumber);
  TProgram::deskTop->Insert(w);
  term.Mouse(term::MouseReport::kPress, 20, 6);  // title row (desktop row 5 + 1)
  // The pointer goes five columns right and three rows down, and the window follows by the same
  // amount: (5, 5) becomes (10, 8), with the title on screen row 9.
  term.Mouse(term::MouseReport::kMotion, 25, 9);
  term.Mouse(term::MouseReport::kRelease, 25, 9);
  term.Then([&] {
    EXPECT_EQ(w->origin, (TPoint{10, 8}));
    EXPECT_NE(term.Row(9).find("Drag me"), std::string::npos);
  });
  term.Click(12, 9);  // the close icon [■]
  term.Then([&] { EXPECT_EQ(term.Text().find("Drag me"), std::string::npos); });
  RunApp(app);
}

TEST_F(FrameworkTest, PalettesChainToTheApplication) {
  TestApp app(term);
  term.Key(AltCode('E'));
  term.Key('d', 'd');
  term.Then([&] {
    // Inside the gray dialog: frame 0x7F (active), static text 0x70, default button
    // 0x2B? The OK button is not focused (the radio buttons are): default colour.
    EXPECT_EQ(term.CellAt(10, 4).attr, 0x7F);
    EXPECT_EQ(term.CellAt(34, 6).attr, 0x70);
    EXPECT_EQ(term.CellAt(16, 12).ch, 'O');
    EXPECT_EQ(term.CellAt(16, 12).attr, 0x2B) << "the default button";
    EXPECT_EQ(term.CellAt(17, 12).attr, 0x2E) << "its hot key";
    EXPECT_EQ(term.CellAt(14, 7).attr, 0x3F) << "the focused cluster item";
  });
  term.Key(kbEsc);
  RunApp(app);
}

TEST(StaticText, WrapsWordsAndCentres) {
  term::HeadlessTerminal t(80, 25);
  TestApp app(t);
  auto* d = new TDialog(TRect(0, 0, 20, 8), "");
  d->Insert(new TStaticText(TRect(1, 1, 13, 5), "one two three four five"));
  TProgram::deskTop->Insert(d);
  t.Then([&] {
    // The text is 12 columns wide. one two three needs 13, so three goes to the next line; rows
    // are filled up with spaces to the full width.
    EXPECT_EQ(Cells(t, 1, 2, 12), "one two     ");
    EXPECT_EQ(Cells(t, 1, 3, 12), "three four  ");
    EXPECT_EQ(Cells(t, 1, 4, 12), "five        ");
  });
  t.Key(AltCode('X'));
  app.Run();
}

// An idle task gets a turn each time the loop goes idle, and the loop sleeps no longer
// than the task asked (the headless clock moves on only as far as the loop waits); a task
// taken out gets no more turns.
TEST_F(FrameworkTest, IdleTasksGetTheirTurnsWhenTheyAskedForThem) {
  // Declared before the application, so the task is still there while the application is being
  // destroyed.
  struct Task : TIdleTask {
    int IdleTurn() override {
      at.push_back(TProgram::application->terminal().NowMs());
      // The result is the number of milliseconds until the next turn is wanted.
      return 250;
    }
    std::vector<uint64_t> at;
  } task;
  TestApp app(term);
  term.Then([&] {
    task.at.clear();
    AddIdleTask(&task);
  });
  term.Pause(1000);  // the loop waits as it did before the task came: its first turn at 1000
  term.Pause(1000);
  term.Then([&] {
    // The first turn comes at the end of the pause already under way, and the rest follow 250 ms
    // apart through the second pause.
    EXPECT_EQ(task.at, (std::vector<uint64_t>{1000, 1250, 1500, 1750, 2000}));
    RemoveIdleTask(&task);
    // Empties the record, so that a single turn in the next 1000 ms would be noticed.
    task.at.clear();
  });
  term.Pause(1000);
  term.Then([&] { EXPECT_TRUE(task.at.empty()); });
  RunApp(app);
}

}  // namespace
}  // namespace kade::tv
