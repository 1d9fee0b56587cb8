// Scroll bars, the scroller, the list viewer and check boxes on the headless terminal.
#include "tv/scroller.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/term/headless.h"
#include "tv/app.h"
#include "tv/checkboxes.h"
#include "tv/dialogs.h"
#include "tv/listview.h"
#include "tv/window.h"

namespace kade::tv {
namespace {

using term::MouseReport;

class App : public TApplication {
 public:
  explicit App(term::Terminal& t) : TApplication(t) { Init(); }
};

// Shows "r<row>c<column>" in every cell row, so the screen tells the delta.
class GridView : public TScroller {
 public:
  using TScroller::TScroller;
  void Draw() override {
    for (int y = 0; y < size.y; ++y) {
      TDrawBuffer b;
      std::string s = "r" + std::to_string(delta.y + y) + "c" + std::to_string(delta.x);
      b.MoveChar(0, ' ', static_cast<uint8_t>(GetColor(1)), size.x);
      b.MoveStr(0, s, static_cast<uint8_t>(GetColor(1)));
      WriteLine(0, y, size.x, 1, b);
    }
  }
};

struct Grid {
  TWindow* window;
  GridView* view;
  TScrollBar* h;
  TScrollBar* v;
};

// A 40 x 12 window at (0, 0) of the desktop (screen row 1) with a 38 x 10 scroller over a
// 100 x 50 area.
Grid MakeGrid() {
  Grid g;
  g.window = new TWindow(TRect(0, 0, 40, 12), "Grid", wnNoNumber);
  g.h = StandardScrollBar(g.window, sbHorizontal | sbHandleKeyboard);
  g.v = StandardScrollBar(g.window, sbVertical | sbHandleKeyboard);
  TRect r = g.window->GetExtent();
  r.Grow(-1, -1);
  g.view = new GridView(r, g.h, g.v);
  g.window->Insert(g.view);
  g.view->SetLimit(100, 50);
  TProgram::deskTop->Insert(g.window);
  return g;
}

class ScrollerTest : public ::testing::Test {
 protected:
  term::HeadlessTerminal term;
  // Runs the application through the script, then quits.
  void Run(App& app) {
    term.Then([&] {
      TEvent quit;
      quit.what = evCommand;
      quit.message.command = cmQuit;
      app.PutEvent(quit);
    });
    term.Pause(1);
    app.Run();
  }
};

TEST_F(ScrollerTest, KeysOfBothBarsMoveTheScroller) {
  App app(term);
  Grid g = MakeGrid();
  EXPECT_EQ(g.v->maxVal, 40);
  EXPECT_EQ(g.h->maxVal, 62);
  EXPECT_EQ(g.v->pgStep, 9);
  struct Step {
    uint16_t key;
    TPoint delta;
  } steps[] = {
      {kbDown, {0, 1}},      {kbDown, {0, 2}},       {kbPgDn, {0, 11}},    {kbUp, {0, 10}},
      {kbCtrlPgDn, {0, 40}}, {kbDown, {0, 40}},      {kbCtrlPgUp, {0, 0}}, {kbUp, {0, 0}},
      {kbRight, {1, 0}},     {kbCtrlRight, {38, 0}}, {kbEnd, {62, 0}},     {kbHome, {0, 0}},
  };
  for (const Step& s : steps) {
    term.Key(s.key);
    term.Then([&, s] { EXPECT_EQ(g.view->delta, s.delta) << std::hex << s.key; });
  }
  term.Key(kbCtrlPgDn);
  term.Then([&] {
    EXPECT_NE(term.Row(2).find("r40c0"), std::string::npos) << term.Text();
    // The vertical bar's indicator sits at its lower end.
    EXPECT_EQ(g.v->IndicatorPos(), 8);
  });
  Run(app);
}

TEST_F(ScrollerTest, MouseArrowsPagesWheelAndDrag) {
  App app(term);
  Grid g = MakeGrid();
  // The window lies on screen rows 1 to 12; the vertical bar in column 39, rows 2 to 11.
  term.Click(39, 11);  // down arrow
  term.Then([&] { EXPECT_EQ(g.view->delta.y, 1); });
  term.Click(39, 8);  // page area below the indicator
  term.Then([&] { EXPECT_EQ(g.view->delta.y, 10); });
  term.Mouse(MouseReport::kWheelDown, 10, 5);  // over the scroller
  term.Then([&] { EXPECT_EQ(g.view->delta.y, 13); });
  term.Mouse(MouseReport::kWheelUp, 39, 5);  // over the bar
  term.Then([&] { EXPECT_EQ(g.view->delta.y, 10); });
  term.Click(2, 12);  // left arrow of the horizontal bar: nothing to the left
  term.Then([&] { EXPECT_EQ(g.view->delta.x, 0); });
  // Dragging the indicator to the bar's last inner cell scrolls to the end.
  term.Then([&] { ASSERT_EQ(g.v->IndicatorPos(), 3); });
  term.Mouse(MouseReport::kPress, 39, 5);
  term.Mouse(MouseReport::kMotion, 39, 10);
  term.Mouse(MouseReport::kRelease, 39, 10);
  term.Then([&] { EXPECT_EQ(g.view->delta.y, 40); });
  Run(app);
}

TEST_F(ScrollerTest, SmallerLimitClampsTheDelta) {
  App app(term);
  Grid g = MakeGrid();
  g.view->ScrollTo(50, 30);
  EXPECT_EQ(g.view->delta, (TPoint{50, 30}));
  g.view->SetLimit(20, 5);  // fits the view: nothing to scroll
  EXPECT_EQ(g.view->delta, (TPoint{0, 0}));
  EXPECT_EQ(g.v->maxVal, 0);
  term.Key(kbDown);
  term.Then([&] { EXPECT_EQ(g.view->delta, (TPoint{0, 0})); });
  Run(app);
}

TEST_F(ScrollerTest, OnlyTheActiveWindowShowsItsBars) {
  App app(term);
  Grid back = MakeGrid();
  EXPECT_TRUE(back.v->state & sfVisible);
  Grid front = MakeGrid();
  front.window->MoveTo(40, 5);
  EXPECT_FALSE(back.h->state & sfVisible);
  EXPECT_FALSE(back.v->state & sfVisible);
  EXPECT_TRUE(front.v->state & sfVisible);
  term.Then([&] {
    // Rows of the back window only: its frame, no bar.
    EXPECT_EQ(term.Row(3).find("▒"), std::string::npos) << term.Text();
    EXPECT_EQ(term.Row(12).find("◄"), std::string::npos) << term.Text();
    EXPECT_NE(term.Row(10).find("▒"), std::string::npos) << term.Text();
  });
  term.Then([&] { back.window->Select(); });
  term.Pause(1);
  term.Then([&] {
    EXPECT_TRUE(back.v->state & sfVisible);
    EXPECT_FALSE(front.v->state & sfVisible);
    EXPECT_NE(term.Row(5).find("▒"), std::string::npos) << term.Text();
  });
  Run(app);
}

class Items : public TDialog {
 public:
  Items() : TDialog(TRect(0, 0, 40, 14), "Items") {
    bar = new TScrollBar(TRect(21, 2, 22, 7));
    Insert(bar);
    std::vector<std::string> texts;
    for (int i = 0; i < 20; ++i) texts.push_back("item " + std::to_string(i));
    list = new TStringListViewer(TRect(2, 2, 21, 7), bar, texts);
    Insert(list);
    boxes = new TCheckBoxes(TRect(24, 2, 38, 5), {"~R~ed", "~G~reen", "~B~lue"});
    Insert(boxes);
    Insert(new TButton(TRect(2, 10, 12, 12), "O~K~", cmOK, bfDefault));
    SelectNext(false);
  }
  void HandleEvent(TEvent& e) override {
    if (e.what == evBroadcast && e.message.command == cmListItemSelected) chosen = list->focused;
    TDialog::HandleEvent(e);
  }
  TScrollBar* bar;
  TStringListViewer* list;
  TCheckBoxes* boxes;
  int chosen = -1;
};

TEST_F(ScrollerTest, ListViewerFocusScrollAndSelect) {
  App app(term);
  auto* d = new Items;
  d->options |= ofCentered;
  term.Key(kbDown);
  term.Key(kbDown);
  term.Then([&] { EXPECT_EQ(d->list->focused, 2); });
  term.Key(kbPgDn);  // five rows shown
  term.Then([&] {
    EXPECT_EQ(d->list->focused, 7);
    EXPECT_EQ(d->list->topItem, 3);
    EXPECT_EQ(d->bar->value, 7);
  });
  term.Key(kbCtrlPgDn);
  term.Then([&] {
    EXPECT_EQ(d->list->focused, 19);
    EXPECT_EQ(d->list->topItem, 15);
    EXPECT_TRUE(term.Shows("item 19")) << term.Text();
    EXPECT_FALSE(term.Shows("item 14"));
  });
  term.Key(kbHome);  // the first visible item
  term.Then([&] { EXPECT_EQ(d->list->focused, 15); });
  term.Type(" ");
  term.Then([&] { EXPECT_EQ(d->chosen, 15); });
  term.Key(kbEnter);
  app.ValidView(d);
  EXPECT_EQ(TProgram::deskTop->ExecView(d), cmOK);
  delete d;
}

TEST_F(ScrollerTest, CheckBoxesToggleBitsByKeyHotKeyAndMouse) {
  App app(term);
  auto* d = new Items;
  uint16_t start = 0b100;
  d->boxes->SetData(&start);
  term.Key(kbTab);  // from the list to the check boxes
  term.Type(" ");   // the first box
  term.Key(kbDown);
  term.Type(" ");          // the second box
  term.Key(AltCode('B'));  // the third by its hot key: off again
  term.Then([&] {
    uint16_t v = 0;
    d->boxes->GetData(&v);
    EXPECT_EQ(v, 0b011);
    EXPECT_TRUE(term.Shows("[X] Red")) << term.Text();
    EXPECT_TRUE(term.Shows("[ ] Blue"));
  });
  term.Click(26, 3);  // the dialog lies at the desktop's origin (screen row 1)
  term.Then([&] {
    uint16_t v = 0;
    d->boxes->GetData(&v);
    EXPECT_EQ(v, 0b010);
  });
  term.Key(kbEnter);
  app.ValidView(d);
  EXPECT_EQ(TProgram::deskTop->ExecView(d), cmOK);
  delete d;
}

}  // namespace
}  // namespace kade::tv
