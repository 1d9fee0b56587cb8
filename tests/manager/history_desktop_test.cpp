// An input line's history entry goes into KADEMGR.DSK and comes back from it: typed and
// confirmed in a dialog, saved, the lists emptied, retrieved, and offered again by the
// history button of a new dialog.
#include <gtest/gtest.h>

#include "manager/app_commands.h"
#include "manager/desktop.h"
#include "tests/manager/frame_test_support.h"
#include "tv/dialogs.h"
#include "tv/histlist.h"
#include "tv/history.h"

namespace kade {
namespace {

using namespace kade::tv;
using test::FrameTest;

class HistoryDesktopTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ClearHistory();
  }
  void TearDown() override {
    ClearHistory();
    FrameTest::TearDown();
  }
  // A dialog with a line of history id 1 and OK; returns the line's text after OK.
  std::string RunDialog(std::function<void()> script) {
    auto* d = new TDialog(TRect(10, 5, 60, 14), "Name");
    auto* line = new TInputLine(TRect(3, 2, 40, 3), 79);
    d->Insert(line);
    d->Insert(new THistory(TRect(40, 2, 43, 3), line, 1));
    d->Insert(new TButton(TRect(3, 5, 13, 7), "O~K~", cmOK, bfDefault));
    d->SelectNext(false);
    script();
    EXPECT_EQ(TProgram::deskTop->ExecView(d), cmOK);
    std::string text = line->data;
    delete d;
    return text;
  }
};

TEST_F(HistoryDesktopTest, EntrySavedInTheDesktopFileComesBack) {
  app = std::make_unique<test::FrameApp>(term);  // not run: the dialogs take the keys
  ShowAboutAtStart = 0;
  {
    EXPECT_EQ(RunDialog([&] {
                term.Type("C:\\KADE\\DBF001.DBF");
                term.Key(kbEnter);
              }),
              "C:\\KADE\\DBF001.DBF");
    SaveDesktop();
    const std::string stored = test::ReadFile(dir.File("KADEMGR.DSK"));
    EXPECT_NE(stored.find(std::string("\x01\x12"
                                      "C:\\KADE\\DBF001.DBF")),
              std::string::npos)
        << "id 1, length 18, the text";
    ClearHistory();
    RetrieveDesktop();
    ASSERT_EQ(HistoryCount(1), 1u);
    EXPECT_EQ(RunDialog([&] {
                term.Key(kbDown);   // the list, with the entry focused
                term.Key(kbEnter);  // into the line
                term.Key(kbEnter);  // OK
              }),
              "C:\\KADE\\DBF001.DBF");
  }
}

}  // namespace
}  // namespace kade
