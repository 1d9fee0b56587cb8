// The input line and the validators: editing keys as tables of keys and the text, caret
// and selection they leave; the mouse, scrolling, the data as a short string and the
// range validator's message in a real dialog on the headless terminal.
#include "tv/inputline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/headless.h"
#include "tests/support/test_support.h"
#include "tv/app.h"
#include "tv/bufstream.h"
#include "tv/dialogs.h"
#include "tv/msgbox.h"

namespace kade::tv {
namespace {

// Drives input lines and their validators in two ways. Press hands key events straight to a line,
// and RunCases uses it to run tables of keys against the text, caret and selection they should
// leave. The other tests queue keys, clicks and checks on the headless terminal, and these run in
// order once a dialog or message box is running, so the checks stand in the code before the
// ExecView call that carries them out. MakeLine puts a focused line into a dialog on the desktop
// and keeps that dialog in the fixture for clean-up.
class App : public TApplication {
 public:
  // Init runs here so that the desktop is there as soon as the fixture is built; MakeLine inserts
  // into it without further set-up.
  explicit App(term::Terminal& t) : TApplication(t) { Init(); }
};

// One key press as HandleEvent sees it. A ch of 0 means that the key carries no character.
struct Key {
  uint16_t code;
  uint8_t ch = 0;
  uint8_t shift = 0;
};

// Characters as keys, the way the terminal delivers them.
std::vector<Key> Chars(std::string_view s) {
  std::vector<Key> r;
  // The inner cast to uint8_t matters where char is signed: without it the byte 0x81 would widen
  // to the key code 0xFF81 instead of 0x0081.
  for (char c : s) r.push_back({static_cast<uint16_t>(static_cast<uint8_t>(c)), static_cast<uint8_t>(c), 0});
  return r;
}

// kbCtrlShift is the shift-state bit of the Ctrl key alone; Ctrl together with Shift is written
// kbCtrlShift | kbLeftShift. Backspace and Ctrl-Y carry control characters, which the line must
// not take as text.
const Key kLeft{kbLeft}, kRight{kbRight}, kHome{kbHome}, kEnd{kbEnd}, kBack{kbBack, 8}, kDel{kbDel}, kIns{kbIns},
    kCtrlLeft{kbCtrlLeft, 0, kbCtrlShift}, kCtrlRight{kbCtrlRight, 0, kbCtrlShift}, kShiftLeft{kbLeft, 0, kbLeftShift},
    kShiftRight{kbRight, 0, kbLeftShift}, kShiftHome{kbHome, 0, kbLeftShift}, kShiftEnd{kbEnd, 0, kbLeftShift},
    kCtrlY{CtrlCode('Y'), 0x19, kbCtrlShift};

// Joins two key sequences. A bare braced list cannot be an operand of +, which is why the tables
// spell out std::vector<Key>{kEnd} on the left.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Positions count characters from 0. The selection runs from selStart up to but not including
// selEnd, and 0, 0 means none: two Shift-Lefts from the end of "abcd" give caret 2 and selection 2
// to 4.
struct EditCase {
  const char* name;
  const char* start;
  std::vector<Key> keys;
  const char* text;
  int caret, selStart, selEnd;
};

class InputLineTest : public ::testing::Test {
 protected:
  // Must stay declared before app, which is constructed with a reference to it and has to be
  // destroyed first.
  term::HeadlessTerminal term;
  App app{term};
  TDialog* dialog = nullptr;

  // A line in a dialog on the desktop, focused, holding text (all of it selected, as a
  // line that gets the focus has it).
  TInputLine* MakeLine(int width, int maxLen, std::string_view text, TValidator* v = nullptr) {
    // The four extra columns leave two on either side of the line, for the frame and a blank.
    dialog = new TDialog(TRect(0, 0, width + 4, 5), "Line");
    auto* line = new TInputLine(TRect(2, 2, 2 + width, 3), maxLen, v);
    dialog->Insert(line);
    TProgram::deskTop->Insert(dialog);
    // The record is a length byte followed by maxLen bytes: with maxLen 10, "abc" becomes 3, the
    // letters and seven zeros. The text must not be longer than maxLen.
    std::string rec(static_cast<size_t>(maxLen) + 1, '\0');
    rec[0] = static_cast<char>(text.size());
    rec.replace(1, text.size(), text);
    line->SetData(rec.data());
    line->Select();
    return line;
  }
  // Runs while app still exists. dialog may be null here, which delete allows.
  void TearDown() override { delete dialog; }
  // Each case on a fresh line of 20 columns: the keys, then text, caret and selection.
  template <class MakeValidator>
  void RunCases(const std::vector<EditCase>& cases, int maxLen, MakeValidator makeValidator) {
    for (const EditCase& c : cases) {
      SCOPED_TRACE(c.name);
      // makeValidator is called anew for each case because the line keeps its validator in an
      // owning pointer and takes it along when it is deleted.
      TInputLine* line = MakeLine(20, maxLen, c.start, makeValidator());
      for (const Key& k : c.keys) Press(line, k);
      EXPECT_EQ(line->data, c.text);
      EXPECT_EQ(line->curPos, c.caret);
      EXPECT_EQ(line->selStart, c.selStart);
      EXPECT_EQ(line->selEnd, c.selEnd);
      delete dialog;
      // Cleared so that TearDown does not delete the same dialog again after the last case.
      dialog = nullptr;
    }
  }
  // Goes past the terminal and the dialog, so the line itself has to turn down keys such as Tab
  // that a dialog would otherwise handle.
  static void Press(TInputLine* line, const Key& k) {
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = k.code;
    e.keyDown.charCode = k.ch;
    e.keyDown.shift = k.shift;
    line->HandleEvent(e);
  }
};

TEST_F(InputLineTest, EditingKeys) {
  // Each case starts with the whole text selected and the caret behind it. That is why a first
  // typed letter replaces everything, and why many cases begin with Home or End to drop the
  // selection.
  const std::vector<EditCase> cases = {
      {"typing replaces the selection", "old", Chars("new"), "new", 3, 0, 0},
      {"End then typing appends", "abc", std::vector<Key>{kEnd} + Chars("de"), "abcde", 5, 0, 0},
      {"Home then typing inserts in front", "abc", std::vector<Key>{kHome} + Chars("x"), "xabc", 1, 0, 0},
      {"Left and Right move the caret", "abc", {kHome, kRight, kRight, kLeft}, "abc", 1, 0, 0},
      {"Left stops at the start", "ab", {kHome, kLeft, kLeft}, "ab", 0, 0, 0},
      {"Right stops at the end", "ab", {kEnd, kRight}, "ab", 2, 0, 0},
      {"Backspace removes the selection", "abc", {kBack}, "", 0, 0, 0},
      {"Backspace removes before the caret", "abc", {kEnd, kLeft, kBack}, "ac", 1, 0, 0},
      {"Backspace at the start does nothing", "abc", {kHome, kBack}, "abc", 0, 0, 0},
      {"Delete removes under the caret", "abc", {kHome, kDel}, "bc", 0, 0, 0},
      {"Delete at the end does nothing", "abc", {kEnd, kDel}, "abc", 3, 0, 0},
      {"Delete removes the selection", "abc", {kDel}, "", 0, 0, 0},
      {"Ctrl-Y empties the line", "abc def", {kHome, kRight, kCtrlY}, "", 0, 0, 0},
      {"Ctrl-Left goes to the word start", "on tw thr", {kEnd, kCtrlLeft}, "on tw thr", 6, 0, 0},
      {"Ctrl-Left twice", "on tw thr", {kEnd, kCtrlLeft, kCtrlLeft}, "on tw thr", 3, 0, 0},
      {"Ctrl-Left skips blanks", "one   two", {kEnd, kLeft, kLeft, kLeft, kCtrlLeft}, "one   two", 0, 0, 0},
      {"Ctrl-Right goes to the next word", "on tw thr", {kHome, kCtrlRight}, "on tw thr", 3, 0, 0},
      {"Ctrl-Right at the last word ends", "one two", {kHome, kCtrlRight, kCtrlRight}, "one two", 7, 0, 0},
      {"Shift-Left selects", "abcd", {kEnd, kShiftLeft, kShiftLeft}, "abcd", 2, 2, 4},
      {"Shift-Right then back shrinks", "abcd", {kHome, kShiftRight, kShiftRight, kShiftLeft}, "abcd", 1, 0, 1},
      {"Shift crosses the anchor",
       "abcd",
       {kHome, kRight, kRight, kShiftRight, kShiftLeft, kShiftLeft},
       "abcd",
       1,
       1,
       2},
      {"Shift-Home selects to the start", "abcd", {kEnd, kLeft, kShiftHome}, "abcd", 0, 0, 3},
      {"Shift-End selects to the end", "abcd", {kHome, kRight, kShiftEnd}, "abcd", 4, 1, 4},
      {"Shift-Left from the whole selection", "abcd", {kShiftLeft}, "abcd", 3, 0, 3},
      {"Ctrl-Shift-Left selects a word", "ab cd", {kEnd, {kbCtrlLeft, 0, kbCtrlShift | kbLeftShift}}, "ab cd", 3, 3, 5},
      {"typing over a selection", "abcd", std::vector<Key>{kHome, kRight, kShiftRight, kShiftRight} + Chars("X"), "aXd",
       2, 0, 0},
      {"a plain move ends the selection", "abcd", {kShiftLeft, kRight}, "abcd", 4, 0, 0},
      {"Ins switches to overwrite", "abcd", std::vector<Key>{kHome, kIns} + Chars("XY"), "XYcd", 2, 0, 0},
      {"overwrite at the end appends", "ab", std::vector<Key>{kEnd, kIns} + Chars("c"), "abc", 3, 0, 0},
      {"Ins twice inserts again", "ab", std::vector<Key>{kHome, kIns, kIns} + Chars("c"), "cab", 1, 0, 0},
      {"the maximum length holds", "abcdefgh", std::vector<Key>{kEnd} + Chars("ij"), "abcdefghij", 10, 0, 0},
      {"beyond the maximum is refused", "abcdefghij", std::vector<Key>{kEnd} + Chars("k"), "abcdefghij", 10, 0, 0},
      {"full: overwrite still works", "abcdefghij", std::vector<Key>{kHome, kIns} + Chars("Z"), "Zbcdefghij", 1, 0, 0},
      {"CP437 bytes are taken", "", Chars("\x81\x94\xE1"), "\x81\x94\xE1", 3, 0, 0},
      {"control characters are not text", "a", {kEnd, {0x0001, 0x01}, {kbTab, 9}}, "a", 1, 0, 0},
      {"Alt letters are not text", "a", {kEnd, {AltCode('A'), 0, kbAltShift}}, "a", 1, 0, 0},
  };
  // The length of 10 is what the last "maximum" cases rest on: "abcdefgh" has room for exactly two
  // more characters.
  RunCases(cases, 10, [] { return nullptr; });
}

TEST_F(InputLineTest, RangeValidatorWhileTyping) {
  // A refused key leaves the line unchanged and typing goes on, so "4a2" ends as "42". Only the
  // form is judged here; whether the number is in range is checked later, when the dialog is
  // confirmed.
  const std::vector<EditCase> cases = {
      {"digits are taken", "", Chars("42"), "42", 2, 0, 0},
      {"letters are refused", "", Chars("4a2"), "42", 2, 0, 0},
      {"a minus in front", "", Chars("-5"), "-5", 2, 0, 0},
      {"a minus behind a digit is refused", "", Chars("5-"), "5", 1, 0, 0},
      {"blanks and dots are refused", "", Chars(" 1.5"), "15", 2, 0, 0},
  };
  RunCases(cases, 5, [] { return new TRangeValidator(-10, 80); });
}

TEST(RangeValidator, AcceptsOnlyWholeNumbersInRange) {
  TRangeValidator v(1, 80);
  struct Case {
    const char* text;
    bool ok;
  };
  // Leading zeros are fine, while an empty text and a lone minus are not numbers. The 20-digit
  // value is too large even for 64 bits and must be refused, not wrap round into the range.
  for (const Case& c : std::vector<Case>{{"1", true},
                                         {"80", true},
                                         {"40", true},
                                         {"007", true},
                                         {"0", false},
                                         {"81", false},
                                         {"", false},
                                         {"-", false},
                                         {"-1", false},
                                         {"1a", false},
                                         {"99999999999999999999", false}}) {
    EXPECT_EQ(v.IsValid(c.text), c.ok) << c.text;
  }
  TRangeValidator neg(-5, 5);
  // The limits themselves belong to the range, on the negative side too.
  EXPECT_TRUE(neg.IsValid("-5"));
  EXPECT_FALSE(neg.IsValid("-6"));
  TFilterValidator f("ABC");
  // Each character must come from the set, in any order; the D alone spoils the second text.
  EXPECT_TRUE(f.IsValid("CAB"));
  EXPECT_FALSE(f.IsValid("CAD"));
}

TEST_F(InputLineTest, ScrollsSidewaysWithArrowsAtTheEnds) {
  // 8 columns: 6 of text between the arrow columns.
  TInputLine* line = MakeLine(8, 20, "abcdefghijkl");
  Press(line, kHome);
  line->DrawView();
  EXPECT_EQ(line->firstPos, 0);
  const TPoint g = line->MakeGlobal({0, 0});
  auto shown = [&] { return screen::Screen().RowText(g.y).substr(static_cast<size_t>(g.x), 8); };
  // A blank stands in the left arrow column because nothing is hidden there, while the right arrow
  // tells of more text.
  EXPECT_EQ(shown(), " abcdef\x10");
  Press(line, kEnd);
  // The caret is at 12 with 6 characters shown from position 6, so it falls in column 1 + 12 - 6 =
  // 7, the last of the eight.
  EXPECT_EQ(line->firstPos, 6) << "the caret stands in the arrow column behind the text";
  EXPECT_EQ(shown(), "\x11ghijkl ");
  // Six steps bring the caret from 12 to 6, which is still the first visible character, so nothing
  // scrolls yet.
  for (int i = 0; i < 6; ++i) Press(line, kLeft);
  EXPECT_EQ(line->curPos, 6);
  EXPECT_EQ(line->firstPos, 6);
  EXPECT_EQ(shown(), "\x11ghijkl ");
  Press(line, kHome);
  EXPECT_EQ(line->firstPos, 0);
}

TEST_F(InputLineTest, ATextThatFillsTheLineIsShownWhole) {
  // 10 columns: 8 of text; a key field of 3 columns: 1 character.
  for (auto [width, text] : {std::pair{10, "MAINMENU"}, std::pair{3, "K"}}) {
    TInputLine* line = MakeLine(width, static_cast<int>(std::string_view(text).size()), text);
    line->SelectAll(true);
    line->DrawView();
    // Text and arrow columns use up the width exactly, 8 + 2 = 10 and 1 + 2 = 3, and selecting
    // everything must not push the first character out of view.
    EXPECT_EQ(line->firstPos, 0) << text;
    const TPoint g = line->MakeGlobal({0, 0});
    EXPECT_EQ(screen::Screen().RowText(g.y).substr(static_cast<size_t>(g.x), static_cast<size_t>(width)),
              " " + std::string(text) + " ")
        << text;
  }
}

TEST_F(InputLineTest, DataIsAShortString) {
  TInputLine* line = MakeLine(20, 6, "abc");
  // The maximum length of 6 plus the length byte, whatever the text holds at the moment.
  EXPECT_EQ(line->DataSize(), 7u);
  // Filled with x so that any byte GetData left unwritten would show; the unused tail must come
  // back as zeros.
  std::string rec(7, 'x');
  line->GetData(rec.data());
  // The length is given because the text contains zero bytes. The literal is split after \x03
  // because a, b and c are hex digits and would otherwise become part of the escape.
  EXPECT_EQ(rec, std::string("\x03"
                             "abc\0\0\0",
                             7));
  // A stored length beyond the maximum is cut.
  std::string big =
      "\x09"
      "123456789";
  // The length byte says 9 but the line holds 6, so only the first six characters are taken.
  line->SetData(big.data());
  EXPECT_EQ(line->data, "123456");
  EXPECT_EQ(line->selEnd, 6);
  // A line without the focus shows the beginning of its text, nothing selected.
  auto* other = new TInputLine(TRect(2, 3, 8, 4), 20);
  dialog->Insert(other);
  // Gives the focus to the first line, so that the new one gets its data without it.
  line->Select();
  std::string longer =
      "\x0C"
      "abcdefghijkl";
  other->SetData(longer.data());
  EXPECT_EQ(other->selEnd, 0);
  EXPECT_EQ(other->firstPos, 0);
  const TPoint g = other->MakeGlobal({0, 0});
  // Six columns leave four for text between the arrow columns.
  EXPECT_EQ(screen::Screen().RowText(g.y).substr(static_cast<size_t>(g.x), 6), " abcd\x10");
  // The arrow column never belongs to the selection, so an equal attribute on the first letter
  // means that the letter is not highlighted.
  EXPECT_EQ(screen::Screen().At(g.x + 1, g.y).attr, screen::Screen().At(g.x, g.y).attr) << "no selection colour";
}

TEST_F(InputLineTest, MouseClickPlacesTheCaretAndDoubleClickSelectsAll) {
  TInputLine* line = MakeLine(20, 20, "hello world");
  // Drops the selection the line got with the focus, so that the click is judged on its own.
  Press(line, kHome);
  // The 1 steps over the left arrow column and the 4 is the index of the 'o' in "hello".
  TPoint g = line->MakeGlobal({1 + 4, 0});  // under the 'o'
  term.Click(g.x, g.y);
  term.Then([&] {
    EXPECT_EQ(line->curPos, 4);
    EXPECT_EQ(line->selEnd, 0);
  });
  // Drag from the 'w' to the end.
  TPoint w = line->MakeGlobal({1 + 6, 0}), e = line->MakeGlobal({1 + 11, 0});
  // Press, motion and release are sent separately to make a drag from index 6 to 11, just behind
  // the last letter.
  term.Mouse(term::MouseReport::kPress, w.x, w.y);
  term.Mouse(term::MouseReport::kMotion, e.x, e.y);
  term.Mouse(term::MouseReport::kRelease, e.x, e.y);
  term.Then([&] {
    EXPECT_EQ(line->selStart, 6);
    EXPECT_EQ(line->selEnd, 11);
    EXPECT_EQ(line->curPos, 11);
  });
  term.Click(g.x, g.y);
  term.Click(g.x, g.y);  // within the double-click time: the clock stands still
  term.Then([&] {
    EXPECT_EQ(line->selStart, 0);
    EXPECT_EQ(line->selEnd, 11);
  });
  term.Key(kbEsc);
  dialog->SetState(sfModal, false);
  // MakeLine has already put the dialog on the desktop, so it is taken out before ExecView runs
  // it. It keeps its bounds, so the screen positions worked out above still hold when the queued
  // clicks arrive.
  TProgram::deskTop->Remove(dialog);
  EXPECT_EQ(TProgram::deskTop->ExecView(dialog), cmCancel);
}

TEST_F(InputLineTest, CursorSitsAtTheCaretWhileFocused) {
  TInputLine* line = MakeLine(20, 20, "abc");
  // Moves the caret from 3 to 2, so it stands on the 'c', one column after the arrow column plus
  // two letters.
  Press(line, kLeft);
  // Brings the screen's cursor up to date with the line; the keys were pressed outside any running
  // dialog. The same is needed again after Ins.
  TProgram::application->ResetCursor();
  TPoint g = line->MakeGlobal({1 + 2, 0});
  EXPECT_TRUE(screen::Screen().cursorVisible());
  EXPECT_EQ(screen::Screen().cursorX(), g.x);
  EXPECT_EQ(screen::Screen().cursorY(), g.y);
  EXPECT_FALSE(screen::Screen().cursorBlock()) << "inserting";
  Press(line, kIns);
  TProgram::application->ResetCursor();
  EXPECT_TRUE(screen::Screen().cursorBlock()) << "overwriting shows a block cursor";
}

// A 1-80 line holding 81: OK shows the range message, the dialog stays and the line has
// the focus again; 80 then passes.
TEST_F(InputLineTest, RangeMessageFor81InA1To80Line) {
  auto* d = new TDialog(TRect(0, 0, 40, 10), "Position");
  auto* other = new TInputLine(TRect(2, 2, 10, 3), 5);
  auto* column = new TInputLine(TRect(2, 4, 6, 5), 2, new TRangeValidator(1, 80));
  // Goes in before the other line, so SelectNext lands here and the typed digits reach it.
  d->Insert(column);
  d->Insert(other);
  d->Insert(new TButton(TRect(2, 6, 12, 8), "O~K~", cmOK, bfDefault));
  d->Insert(new TButton(TRect(14, 6, 24, 8), "Cancel", cmCancel, bfNormal));
  d->SelectNext(false);
  d->options |= ofCentered;
  EXPECT_EQ(TProgram::application->ValidView(d), d) << "an empty line does not stop the dialog being made";
  term.Type("81");
  // Leaving the line brings no message; the value is checked only when the Enter that follows
  // confirms the dialog.
  term.Key(kbTab);  // away from the line
  term.Key(kbEnter);
  term.Then([&] {
    EXPECT_TRUE(term.Shows("Value not in the range 1 to 80")) << term.Text();
    EXPECT_TRUE(term.Shows("Error"));
  });
  term.Key(kbEnter);  // OK of the message box
  term.Then([&] {
    EXPECT_FALSE(term.Shows("Value not in the range"));
    // Tab had moved to the other line, so the refused value must pull the focus back.
    EXPECT_EQ(d->current, column) << "the line has the focus again";
    EXPECT_EQ(column->selEnd, 2) << "with its text selected";
  });
  term.Type("0");  // replaces the selected 81, still out of range, confirmed from the line itself
  term.Key(kbEnter);
  term.Key(kbEnter);  // OK of the message box
  term.Then([&] {
    EXPECT_EQ(column->data, "0");
    EXPECT_EQ(column->selEnd, 1) << "selected again";
  });
  term.Type("80");
  term.Key(kbEnter);
  // Everything queued above happens inside this call, message boxes included, and it returns only
  // when 80 is accepted.
  EXPECT_EQ(TProgram::deskTop->ExecView(d), cmOK);
  EXPECT_EQ(column->data, "80");
  delete d;
}

TEST_F(InputLineTest, EmptyRangeLineIsRefusedButCancelPasses) {
  auto* d = new TDialog(TRect(0, 0, 40, 10), "Position");
  auto* column = new TInputLine(TRect(2, 4, 6, 5), 2, new TRangeValidator(1, 80));
  d->Insert(column);
  d->Insert(new TButton(TRect(2, 6, 12, 8), "O~K~", cmOK, bfDefault));
  d->SelectNext(false);
  // Queued ahead because Valid itself opens the message box, which then works through this check
  // and the Enter below. The dialog is never put on the desktop.
  term.Then([&] { EXPECT_TRUE(term.Shows("Value not in the range 1 to 80")) << term.Text(); });
  term.Key(kbEnter);  // OK of the message box
  EXPECT_FALSE(d->Valid(cmOK));
  // Cancelling must not ask the validator; no key is left in the queue to answer a message box.
  EXPECT_TRUE(d->Valid(cmCancel));
  delete d;
}

TEST(InputLineStream, TextSelectionAndValidatorTravel) {
  // The stream can rebuild a line in Get only when its type has been registered.
  RegisterInputLineType();
  struct Case {
    TValidator* validator;
    const char* kind;
  };
  for (const Case& c : std::vector<Case>{
           {nullptr, "none"}, {new TRangeValidator(-3, 80), "range"}, {new TFilterValidator("ABC"), "filter"}}) {
    SCOPED_TRACE(c.kind);
    TInputLine line(TRect(2, 3, 12, 4), 20, c.validator);
    line.helpCtx = 77;
    line.data = "hello world";
    line.selStart = 2;
    line.selEnd = 5;
    line.curPos = 5;
    TMemoryStream s;
    s.Put(&line);
    // Put leaves the position behind the stored line, so it has to go back to the start before
    // reading.
    s.Seek(0);
    auto back = Downcast<TInputLine>(s.Get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(back->GetBounds(), TRect(2, 3, 12, 4));
    EXPECT_EQ(back->helpCtx, 77);
    EXPECT_EQ(back->maxLen, 20);
    EXPECT_EQ(back->data, "hello world");
    EXPECT_EQ(back->selStart, 2);
    EXPECT_EQ(back->selEnd, 5);
    EXPECT_EQ(back->curPos, 5);
    EXPECT_EQ(back->options & ofSelectable, ofSelectable);
    if (auto* r = dynamic_cast<TRangeValidator*>(back->validator.get())) {
      EXPECT_EQ(r->min, -3);
      EXPECT_EQ(r->max, 80);
    } else if (auto* f = dynamic_cast<TFilterValidator*>(back->validator.get())) {
      EXPECT_EQ(f->validChars, "ABC");
    } else {
      // Neither known kind came back, which is right only if the line was stored without a
      // validator.
      EXPECT_EQ(c.validator, nullptr);
    }
  }
  // A validator kind it does not know is broken data.
  TInputLine line(TRect(0, 0, 5, 1), 4);
  TMemoryStream s;
  s.Put(&line);
  std::string bytes = s.data();
  // For a line without a validator the last stored byte is the validator kind, and 9 is not a
  // known one.
  bytes.back() = 9;
  TMemoryStream broken(bytes);
  (void)broken.Get();
  // The stream has to report the failure rather than pass off the line as one without a validator.
  EXPECT_FALSE(broken.ok());
}

}  // namespace
}  // namespace kade::tv
