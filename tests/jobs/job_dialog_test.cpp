// The job dialog driven on the headless terminal: its phases, its closing rules, its fixed
// position, and the message rows written again when the dialog is drawn anew.
#include "jobs/job_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/term/headless.h"
#include "tv/app.h"

namespace kade {
namespace {

using namespace kade::tv;

class TestApp : public TApplication {
 public:
  explicit TestApp(term::Terminal& t) : TApplication(t) { Init(); }
};

// A dialog shaped like the extractor's, whose job writes two messages and a number.
class TestJobDialog : public TJobDialog {
 public:
  explicit TestJobDialog(int16_t phase = kPhaseWaiting) : TJobDialog(TRect(5, 3, 75, 15), "Test job", phase) {
    InsertEmptyView(TRect(5, 3, 60, 10));
    Insert(new TStaticText(TRect(4, 2, 60, 3), "Waiting for OK"));
    InsertButtons(TRect(14, 8, 24, 10), TRect(27, 8, 37, 10));
  }
  int runs = 0;

 protected:
  void RunJob() override {
    ++runs;
    ConsoleExtractProgress progress(&Record());
    progress.JobStarted();
    progress.RecordDone(41);
    progress.RecordDone(42);
  }
  void ShowIntro() override { Rows(10, 53).Show(10, kJobBlack, "Intro text"); }
  void ShowResult() override { Rows(10, 53).Show(11, kJobBlack, "Job done"); }
};

class JobDialogTest : public ::testing::Test {
 protected:
  // count characters of screen row y (1-based, as the console counts) from column x.
  std::string At(int x, int y, int count) const {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>(term.CellAt(x - 1 + i, y - 1).ch);
    return out;
  }
  uint16_t Execute(TestJobDialog* d) { return TProgram::deskTop->ExecView(d); }
  term::HeadlessTerminal term;
  TestApp app{term};
};

TEST_F(JobDialogTest, EnterAndEscCloseWithoutRunningTheJob) {
  for (uint16_t key : {kbEnter, kbEsc}) {
    auto* d = new TestJobDialog;
    term.Key(key);
    EXPECT_EQ(Execute(d), cmCancel);
    EXPECT_EQ(d->runs, 0);
    EXPECT_EQ(d->DialogPhase, kPhaseWaiting);
    delete d;
  }
}

TEST_F(JobDialogTest, OkRunsTheJobOnceShowsItsResultAndThenCloses) {
  auto* d = new TestJobDialog;
  term.Key(AltCode('O'));
  term.Then([&] {
    EXPECT_EQ(d->runs, 1);
    EXPECT_EQ(d->DialogPhase, kPhaseFinished);
    // Row 9 (0-based 8): the start message with the last number at column 38.
    EXPECT_EQ(At(10, 9, 30), "Extraction started:  Record 42");
    EXPECT_EQ(At(10, 11, 8), "Job done");
  });
  term.Key(AltCode('O'));  // OK again closes
  EXPECT_EQ(Execute(d), cmOK);
  EXPECT_EQ(d->runs, 1);
  delete d;
}

TEST_F(JobDialogTest, AfterTheJobAnyCommandClosesAndBeforeItOnlyCancel) {
  auto* d = new TestJobDialog;
  EXPECT_TRUE(d->Valid(cmCancel));
  EXPECT_TRUE(d->Valid(cmValid));
  EXPECT_FALSE(d->Valid(cmOK));
  EXPECT_FALSE(d->Valid(cmClose));
  d->DialogPhase = kPhaseFinished;
  EXPECT_TRUE(d->Valid(cmOK));
  EXPECT_TRUE(d->Valid(cmYes));
  delete d;
}

TEST_F(JobDialogTest, ARepaintWritesTheMessageRowsAgain) {
  auto* d = new TestJobDialog;
  term.Key(AltCode('O'));
  std::string shown;
  term.Then([&] {
    shown = term.Text();
    // Wipe the screen, as a terminal resize or a window closed over the dialog would.
    for (int y = 0; y < 25; ++y) screen::Screen().Fill(0, y, 80, screen::Cell{'#', 0x1F});
    TProgram::application->RedrawAll();
  });
  term.Then([&] {
    EXPECT_EQ(term.Text(), shown);
    EXPECT_EQ(term.CellAt(9, 8).attr, 0x71) << "the start message keeps its blue";
    EXPECT_EQ(term.CellAt(9, 10).attr, 0x70);
  });
  term.Key(kbEsc);
  Execute(d);
  delete d;
}

// The screen follows the terminal, larger or down to 80 x 24, and back from the notice of a
// too small one: the dialog keeps its place and the messages their rows and columns.
TEST_F(JobDialogTest, ResizesKeepTheDialogAndItsMessageRowsWhereTheyWere) {
  auto* d = new TestJobDialog;
  term.Key(AltCode('O'));
  std::vector<std::string> rows;
  auto left80 = [&] {
    std::vector<std::string> r;
    for (int y = 3; y < 16; ++y) r.push_back(At(1, y + 1, 80));
    return r;
  };
  term.Then([&] {
    rows = left80();
    EXPECT_EQ(At(10, 9, 20), "Extraction started: ") << term.Text();
  });
  for (auto [w, h] : {std::pair{120, 40}, {80, 24}, {60, 20}, {80, 25}}) {
    term.ResizeTo(w, h);
    if (w < 80) continue;
    term.Then([&, w, h] {
      EXPECT_EQ(d->GetBounds(), TRect(5, 3, 75, 15)) << w << " x " << h;
      EXPECT_EQ(left80(), rows) << w << " x " << h << "\n" << term.Text();
    });
  }
  term.Key(kbEsc);
  Execute(d);
  delete d;
}

TEST_F(JobDialogTest, TheNewPhaseShowsItsIntroOnceThenWaits) {
  auto* d = new TestJobDialog(kPhaseNew);
  term.Then([&] {
    EXPECT_EQ(d->DialogPhase, kPhaseWaiting);
    EXPECT_EQ(At(10, 10, 10), "Intro text");
    TProgram::application->RedrawAll();
  });
  term.Then([&] { EXPECT_EQ(At(10, 10, 10), "Intro text") << "written again, not shown anew"; });
  term.Key(kbEsc);
  Execute(d);
  delete d;
}

TEST_F(JobDialogTest, CannotBeMovedByMouseOrKeys) {
  auto* d = new TestJobDialog;
  const TRect before = d->GetBounds();
  term.Mouse(term::MouseReport::kPress, 20, 3);  // the title row
  term.Mouse(term::MouseReport::kMotion, 30, 8);
  term.Mouse(term::MouseReport::kRelease, 30, 8);
  term.Key(kbCtrlF5);
  term.Key(kbRight);
  term.Key(kbDown);
  term.Key(kbEnter);
  term.Then([&] { EXPECT_EQ(d->GetBounds(), before); });
  term.Key(kbEsc);
  Execute(d);
  delete d;
}

TEST(ConsoleRecord, ATextReplacesTheEarlierOnesItCovers) {
  ConsoleRecord r;
  r.Add(10, 9, 0x70, std::string(53, ' '));
  r.Add(10, 9, 0x71, "Extraction started:  Record 0");
  for (int n = 0; n < 1000; ++n) {
    r.Add(38, 9, 0x71, std::string(28, ' '));
    r.Add(38, 9, 0x71, std::to_string(n));
  }
  r.Add(10, 11, 0x70, "other row");
  ASSERT_EQ(r.Texts().size(), 5u);
  EXPECT_EQ(r.Texts()[3].text, "999");
  r.Add(10, 9, 0x70, std::string(53, ' '));
  // Left: the other row, the number's blanks where they reach past the row's, the new blanks.
  ASSERT_EQ(r.Texts().size(), 3u);
  EXPECT_EQ(r.Texts()[1].text, "other row");
  EXPECT_EQ(r.Texts()[2].column, 10);
}

}  // namespace
}  // namespace kade
