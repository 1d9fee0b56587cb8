// The desktop file: save and retrieve with a log viewer, the messages of a missing, foreign
// or broken file, the colours, the colour indexes and histories, the stored layout.
#include "manager/desktop.h"

#include <sys/stat.h>

#include <cstdio>

#include "manager/app_commands.h"
#include "tests/manager/frame_test_support.h"
#include "tv/colorsel.h"
#include "tv/histlist.h"

namespace kade {
namespace {

using namespace kade::tv;
using test::FrameTest;

// Each test queues keys, commands and checks on the headless terminal, and nothing in that script
// runs until RunToQuit starts the application's loop. The lambdas then run in queue order, between
// the commands around them, while code after RunToQuit sees the finished state and files.
// Palettes, colour indexes and history lists outlive a single manager, so the fixture resets them
// around each test. This function returns a reference into the live palettes, so assigning through
// it changes the colours in use.
TPalette& Palette() { return TManagerApp::Palettes()[static_cast<size_t>(TProgram::appPalette)]; }

class DesktopTest : public FrameTest {
 protected:
  // Entries left by an earlier test would otherwise be saved too and change the bytes that
  // StoredLayoutOfAnEmptyDesktop compares.
  void SetUp() override {
    FrameTest::SetUp();
    ColorIndexes().clear();
    ClearHistory();
  }
  void TearDown() override {
    FrameTest::TearDown();
    TManagerApp::Palettes() = saved_;
  }
  // Copied when the fixture is constructed, before SetUp and the test body, so TearDown can undo
  // both direct edits and palettes loaded from a desktop file.
  std::array<TPalette, 3> saved_ = TManagerApp::Palettes();
};

TEST_F(DesktopTest, LogViewerComesBackAtItsPlaceWithTheFileReadAgain) {
  std::string log;
  for (int i = 0; i < 30; ++i) log += "old line " + std::to_string(i) + "\r\n";
  test::WriteFile(dir.File("BBS.LOG"), log);
  Command(cmViewLog);
  term.Then([&] {
    TLogWindow* w = LogWindows()[0];
    w->MoveTo(2, 3);
    w->viewer->ScrollTo(0, 1);
  });
  Command(cmSaveDesktop);
  // With the viewer closed here, the single window found after the retrieve can only come from the
  // file.
  term.Key(kbAltF3);
  term.Then([&] {
    EXPECT_TRUE(LogWindows().empty());
    // The log grows from 30 to 40 lines between save and retrieve, so the line count tells a fresh
    // read from stored text.
    std::string longer;
    for (int i = 0; i < 40; ++i) longer += "new line " + std::to_string(i) + "\r\n";
    test::WriteFile(dir.File("BBS.LOG"), longer);
  });
  Command(cmRetrieveDesktop);
  term.Then([&] {
    // A failed ASSERT leaves only this lambda, which protects the index below; the rest of the
    // script still runs.
    ASSERT_EQ(LogWindows().size(), 1u) << term.Text();
    TLogWindow* w = LogWindows()[0];
    EXPECT_EQ(w->origin, (TPoint{2, 3}));
    EXPECT_EQ(w->size, (TPoint{72, 15}));
    EXPECT_EQ(w->helpCtx, 4);
    EXPECT_EQ(w->title, TheConfig().logFile);
    EXPECT_EQ(w->viewer->log().LineCount(), 40u) << "read again";
    EXPECT_EQ(w->viewer->delta.y, 1);
    EXPECT_NE(term.Row(5).find("new line 1 "), std::string::npos) << term.Text();
    EXPECT_FALSE(IsBusy(cmViewLog)) << "a loaded viewer does not hold the flag";
    // The background is still the rearmost view.
    EXPECT_EQ(TProgram::deskTop->Views().front(), TProgram::deskTop->background);
  });
  Command(cmViewLog);
  term.Then([&] { EXPECT_EQ(LogWindows().size(), 2u) << "after a retrieve a second one can open"; });
  // Retrieving closes both and brings back the one saved.
  Command(cmRetrieveDesktop);
  term.Then([&] { EXPECT_EQ(LogWindows().size(), 1u); });
  RunToQuit();
}

TEST_F(DesktopTest, PlaceInALongLogSurvivesTheRoundTrip) {
  std::string log;
  // The position used below, 39000, is above 32767, so it would not survive being stored as a
  // signed 16-bit number.
  for (int i = 0; i < 40000; ++i) log += "entry " + std::to_string(i) + "\r\n";
  test::WriteFile(dir.File("BBS.LOG"), log);
  Command(cmViewLog);
  term.Then([&] { LogWindows()[0]->viewer->ScrollTo(0, 39000); });
  Command(cmSaveDesktop);
  Command(cmRetrieveDesktop);
  term.Then([&] {
    ASSERT_EQ(LogWindows().size(), 1u);
    EXPECT_EQ(LogWindows()[0]->viewer->delta.y, 39000);
    EXPECT_TRUE(term.Shows("entry 39000 ")) << term.Text();
  });
  RunToQuit();
}

TEST_F(DesktopTest, MissingOrForeignFileShowsItsStringAndChangesNothing) {
  Command(cmViewLog);
  Command(cmRetrieveDesktop);
  term.Then([&] { EXPECT_TRUE(ShowsString(4)) << term.Text(); });
  term.Key(kbEnter);
  term.Then([&] {
    EXPECT_EQ(LogWindows().size(), 1u);
    // Written inside a step because the first retrieve must still find no file; a write in the
    // test body would happen before the script starts.
    test::WriteFile(dir.File("KADEMGR.DSK"), "Zuveridozod Desktop X and more");
  });
  Command(cmRetrieveDesktop);
  term.Then([&] { EXPECT_TRUE(ShowsString(6)) << term.Text(); });
  term.Key(kbEnter);
  term.Then([&] {
    EXPECT_EQ(LogWindows().size(), 1u);
    test::WriteFile(dir.File("KADEMGR.DSK"), "Zuveri");  // shorter than the signature
  });
  Command(cmRetrieveDesktop);
  term.Then([&] { EXPECT_TRUE(ShowsString(6)) << term.Text(); });
  term.Key(kbEnter);
  term.Then([&] { EXPECT_EQ(LogWindows().size(), 1u); });
  RunToQuit();
}

TEST_F(DesktopTest, ColoursIndexesAndHistoriesComeBack) {
  Palette()[0] = '\x1E';
  ColorIndexes() = {2, 0, 3, 5};
  HistoryAdd(1, "DBF001.DBF");
  Command(cmSaveDesktop);
  term.Then([&] {
    // All three are changed after the save, so values that were merely left alone cannot pass the
    // checks below.
    Palette()[0] = '\x4F';
    ColorIndexes() = {0};
    ClearHistory();
  });
  Command(cmRetrieveDesktop);
  term.Then([&] {
    EXPECT_EQ(Palette()[0], '\x1E');
    EXPECT_EQ(ColorIndexes(), (std::vector<uint8_t>{2, 0, 3, 5}));
    EXPECT_EQ(HistoryStr(1, 0), "DBF001.DBF");
    EXPECT_EQ(term.CellAt(10, 10).attr, 0x1E) << "redrawn with the palette";
  });
  RunToQuit();
}

TEST_F(DesktopTest, StoredLayoutOfAnEmptyDesktop) {
  Command(cmSaveDesktop);
  RunToQuit();
  std::string bytes = test::ReadFile(dir.File("KADEMGR.DSK"));
  // The explicit lengths keep the zero bytes; built from the bare literals, those strings would be
  // empty.
  std::string expected =
      std::string(kDesktopSignature) + std::string("\0\0", 2) + '\x87' + Palette() + std::string("\0\0\0", 3);
  EXPECT_EQ(bytes, expected);
}

TEST_F(DesktopTest, BrokenDataKeepsWhatWasLoadedAndSaysSo) {
  Command(cmViewLog);
  Command(cmSaveDesktop);
  RunToQuit();
  // With indexes and histories empty, three bytes follow the palette, so cutting 60 bytes removes
  // those and the palette's last 57.
  std::string good = test::ReadFile(dir.File("KADEMGR.DSK"));
  // App() reuses an existing manager, and this one has already quit; after the reset, the next
  // Command builds a new one.
  app.reset();
  CloseResources();
  // Cut inside the palette: the window is loaded, then string 5.
  test::WriteFile(dir.File("KADEMGR.DSK"), good.substr(0, good.size() - 60));
  Command(cmRetrieveDesktop);
  term.Then([&] {
    EXPECT_TRUE(ShowsString(5)) << term.Text();
    EXPECT_EQ(LogWindows().size(), 1u);
  });
  term.Key(kbEnter);
  // A viewer whose log file has gone is dropped (after its message).
  term.Then([&] { std::remove(TheConfig().logFile.c_str()); });
  Command(cmRetrieveDesktop);
  // The file is still cut short, so this retrieve gives two messages in turn: first the viewer's,
  // then string 5 for the palette. Each needs its own Enter.
  term.Then([&] { EXPECT_TRUE(ShowsString(2)) << term.Text(); });
  term.Key(kbEnter);
  term.Then([&] { EXPECT_TRUE(ShowsString(5)) << term.Text(); });
  term.Key(kbEnter);
  term.Then([&] {
    EXPECT_TRUE(LogWindows().empty());
    EXPECT_FALSE(IsBusy(cmViewLog));
  });
  RunToQuit();
}

TEST_F(DesktopTest, FailedSaveShowsStringSeven) {
  // A folder in the way of the file: it cannot be replaced, by root neither.
  ASSERT_EQ(::mkdir(dir.File("KADEMGR.DSK").c_str(), 0755), 0);
  Command(cmSaveDesktop);
  term.Then([&] { EXPECT_TRUE(ShowsString(7)) << term.Text(); });
  term.Key(kbEnter);
  RunToQuit();
  struct stat st {};
  // The failed save must also leave what stood at that path untouched, not just report the
  // failure.
  ASSERT_EQ(::stat(dir.File("KADEMGR.DSK").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
}  // namespace kade
