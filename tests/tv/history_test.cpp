// History lists beside input lines on the headless terminal: what is recorded when, the
// list window newest first, taking an entry into the line, leaving it with Esc.
#include "tv/history.h"

#include <gtest/gtest.h>

#include "platform/term/headless.h"
#include "tests/support/test_support.h"
#include "tests/tv/test_app.h"
#include "tv/app.h"
#include "tv/dialogs.h"
#include "tv/histlist.h"

namespace kade::tv {
namespace {

using App = test::BarsApp;

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearHistory(); }
  void TearDown() override { ClearHistory(); }
  term::HeadlessTerminal term;
  App app{term};
  TInputLine* line = nullptr;
  THistory* history = nullptr;

  // "Name" with a line of 30 and its history button (id 7), then OK and Cancel.
  TDialog* MakeDialog() {
    auto* d = new TDialog(TRect(15, 4, 65, 16), "Find");
    line = new TInputLine(TRect(3, 3, 33, 4), 40);
    d->Insert(line);
    d->Insert(new TLabel(TRect(2, 2, 10, 3), "~N~ame", line));
    history = new THistory(TRect(33, 3, 36, 4), line, 7);
    d->Insert(history);
    d->Insert(new TButton(TRect(10, 8, 20, 10), "O~K~", cmOK, bfDefault));
    d->Insert(new TButton(TRect(22, 8, 32, 10), "Cancel", cmCancel, bfNormal));
    d->SelectNext(false);
    return d;
  }
  uint16_t Run(TDialog* d) {
    uint16_t c = TProgram::deskTop->ExecView(d);
    return c;
  }
};

TEST_F(HistoryTest, DialogWithAHistoryButtonFirstScreen) {
  TDialog* d = MakeDialog();
  const char rec[] =
      "\x0E"
      "C:\\KADE\\*.DBF";
  std::string data(41, '\0');
  data.replace(0, sizeof rec - 1, rec);
  line->SetData(data.data());
  term.Then([&] { test::ExpectGoldenScreen(term.Text(), "tv/history_dialog.txt"); });
  term.Key(kbEsc);
  EXPECT_EQ(Run(d), cmCancel);
  delete d;
}

TEST_F(HistoryTest, OkRecordsTheTextAndCancelDoesNot) {
  TDialog* d = MakeDialog();
  term.Type("first");
  term.Key(kbEnter);
  EXPECT_EQ(Run(d), cmOK);
  term.Type("second");
  term.Key(kbEsc);
  EXPECT_EQ(Run(d), cmCancel);
  EXPECT_EQ(HistoryCount(7), 1u);
  EXPECT_EQ(HistoryStr(7, 0), "first");
  delete d;
}

TEST_F(HistoryTest, ListShowsNewestFirstAndEnterTakesTheEntry) {
  HistoryAdd(7, "C:\\OLDEST");
  HistoryAdd(7, "C:\\MIDDLE");
  HistoryAdd(7, "C:\\NEWEST");
  HistoryAdd(8, "OTHER LIST");
  TDialog* d = MakeDialog();
  term.Type("typed");
  term.Key(kbDown);  // opens the list over the line: the typed text is recorded first
  term.Then([&] {
    const TPoint g = line->MakeGlobal({0, 0});
    EXPECT_NE(term.Row(g.y).find("typed"), std::string::npos) << term.Text();
    EXPECT_NE(term.Row(g.y + 1).find("C:\\NEWEST"), std::string::npos);
    EXPECT_NE(term.Row(g.y + 3).find("C:\\OLDEST"), std::string::npos);
    EXPECT_FALSE(term.Shows("OTHER LIST"));
  });
  term.Key(kbDown);
  term.Key(kbDown);
  term.Key(kbEnter);
  term.Then([&] {
    EXPECT_EQ(line->data, "C:\\MIDDLE");
    EXPECT_EQ(line->selEnd, 9) << "taken in selected";
    EXPECT_FALSE(term.Shows("C:\\OLDEST")) << "the list is closed";
  });
  term.Key(kbEsc);
  EXPECT_EQ(Run(d), cmCancel);
  EXPECT_EQ(HistoryCount(7), 4u);
  delete d;
}

TEST_F(HistoryTest, ALineAtTheBottomOpensItsListUpwards) {
  HistoryAdd(7, "ENTRY ONE");
  HistoryAdd(7, "ENTRY TWO");
  auto* d = new TDialog(TRect(15, 4, 65, 12), "Low");
  line = new TInputLine(TRect(3, 6, 33, 7), 40);  // the last row inside the frame
  d->Insert(line);
  d->Insert(new THistory(TRect(33, 6, 36, 7), line, 7));
  d->SelectNext(false);
  term.Key(kbDown);
  term.Then([&] {
    const TPoint g = line->MakeGlobal({0, 0});
    // The window runs from the dialog's second row to its frame below the line.
    EXPECT_NE(term.Row(g.y - 4).find("ENTRY TWO"), std::string::npos) << term.Text();
    EXPECT_NE(term.Row(g.y - 3).find("ENTRY ONE"), std::string::npos);
    EXPECT_NE(term.Row(g.y + 1).find("╚══"), std::string::npos);
  });
  term.Key(kbEnter);
  term.Key(kbEsc);
  EXPECT_EQ(Run(d), cmCancel);
  EXPECT_EQ(line->data, "ENTRY TWO");
  delete d;
}

TEST_F(HistoryTest, EscAndAClickOutsideLeaveTheLineAsItWas) {
  HistoryAdd(7, "ENTRY");
  TDialog* d = MakeDialog();
  term.Type("mine");
  term.Then([&] {
    const TPoint g = history->MakeGlobal({1, 0});
    term.Click(g.x, g.y);  // the button opens the list
    term.Key(kbEsc);
    term.Then([&] { EXPECT_EQ(line->data, "mine"); });
    term.Click(g.x, g.y);
    term.Click(1, 20);  // outside the list
    term.Then([&] {
      EXPECT_EQ(line->data, "mine");
      EXPECT_FALSE(term.Shows("ENTRY"));
    });
    term.Key(kbEsc);
  });
  EXPECT_EQ(Run(d), cmCancel);
  delete d;
}

TEST_F(HistoryTest, DoubleClickTakesAnEntry) {
  HistoryAdd(7, "OLDER");
  HistoryAdd(7, "NEWER");
  TDialog* d = MakeDialog();
  term.Then([&] {
    const TPoint g = history->MakeGlobal({1, 0});
    const TPoint l = line->MakeGlobal({2, 2});  // the second entry of the list
    term.Click(g.x, g.y);
    term.Click(l.x, l.y);
    term.Click(l.x, l.y);
    term.Then([&] { EXPECT_EQ(line->data, "OLDER"); });
    term.Key(kbEsc);
  });
  EXPECT_EQ(Run(d), cmCancel);
  delete d;
}

}  // namespace
}  // namespace kade::tv
