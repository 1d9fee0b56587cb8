// The console progress of the jobs writes its messages into exactly the cells the dialogs
// rely on, and records what each row shows.
#include "jobs/console_progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen/screen.h"

namespace kade {
namespace {

using screen::Screen;

std::string Texts(uint16_t key) { return "<" + std::to_string(key) + ">"; }

// Row y (1-based) from column x (1-based), count characters.
std::string TextAt(int x, int y, int count) { return Screen().RowText(y - 1).substr(size_t(x - 1), size_t(count)); }
uint8_t AttrAt(int x, int y) { return Screen().At(x - 1, y - 1).attr; }

class ConsoleProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen().Resize(80, 25);
    // A dialog-like background of dots in another colour, so cleared cells show.
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 80; ++x) Screen().Put(x, y, '.', 0x1F);
  }
};

TEST_F(ConsoleProgressTest, ListMessagesAtColumn14ClearedWith51Blanks) {
  ConsoleTableJobProgress progress = ConsoleListProgress(Texts);
  progress.JobStarted();
  // Row 12: 1707 in black on light grey, the rest of the 51 cells blank, then untouched.
  EXPECT_EQ(TextAt(13, 12, 1), ".");
  EXPECT_EQ(TextAt(14, 12, 51), "<1707>" + std::string(45, ' '));
  EXPECT_EQ(TextAt(65, 12, 1), ".");
  EXPECT_EQ(AttrAt(14, 12), 0x70);
  EXPECT_EQ(AttrAt(64, 12), 0x70);
  // Rows 9 and 10 cleared in black.
  EXPECT_EQ(TextAt(14, 9, 51), std::string(51, ' '));
  EXPECT_EQ(AttrAt(14, 9), 0x70);
  EXPECT_EQ(TextAt(14, 10, 51), std::string(51, ' '));
  // Row 8: 1705 in blue.
  EXPECT_EQ(TextAt(14, 8, 51), "<1705>" + std::string(45, ' '));
  EXPECT_EQ(AttrAt(14, 8), 0x71);
  EXPECT_EQ(AttrAt(64, 8), 0x71);

  progress.FileFound("DBF001");
  EXPECT_EQ(TextAt(14, 8, 51), "<1706>" + std::string(45, ' '));
  progress.TableStarted("DBF001");
  EXPECT_EQ(TextAt(14, 10, 51), "<1701>DBF001.DBF" + std::string(35, ' '));
  EXPECT_EQ(AttrAt(14, 10), 0x71);
  TableReport report;
  report.table = "DBF001";
  progress.TableFinished(report);  // the list job shows nothing at the end of a table
  EXPECT_EQ(TextAt(14, 10, 51), "<1701>DBF001.DBF" + std::string(35, ' '));
  progress.Searching();
  EXPECT_EQ(TextAt(14, 8, 51), "<1705>" + std::string(45, ' '));
}

TEST_F(ConsoleProgressTest, ImportMessagesAtColumn20ClearedWith46Blanks) {
  ConsoleTableJobProgress progress = ConsoleImportProgress(Texts);
  progress.JobStarted();
  EXPECT_EQ(TextAt(19, 12, 1), ".");
  EXPECT_EQ(TextAt(20, 12, 46), "<1603>" + std::string(40, ' '));
  EXPECT_EQ(TextAt(66, 12, 1), ".");
  EXPECT_EQ(AttrAt(20, 12), 0x70);
  EXPECT_EQ(TextAt(20, 8, 46), "<1604>" + std::string(40, ' '));
  EXPECT_EQ(AttrAt(20, 8), 0x71);
  progress.FileFound("DBF002");
  EXPECT_EQ(TextAt(20, 8, 6), "<1605>");
  progress.TableStarted("DBF002");
  EXPECT_EQ(TextAt(20, 10, 46), "<1601>DBF002.DBF" + std::string(30, ' '));
  TableReport report;
  report.table = "DBF002";
  progress.TableFinished(report);
  EXPECT_EQ(TextAt(20, 10, 46), "<1602>DBF002.DBF" + std::string(30, ' '));
  EXPECT_EQ(AttrAt(20, 10), 0x71);
}

TEST_F(ConsoleProgressTest, ExtractionRecordNumberReplacesTheZeroAtColumn38) {
  ConsoleExtractProgress progress;
  progress.JobStarted();
  EXPECT_EQ(TextAt(9, 9, 1), ".");
  EXPECT_EQ(TextAt(10, 9, 53), "Extraction started:  Record 0" + std::string(24, ' '));
  EXPECT_EQ(TextAt(63, 9, 1), ".");
  EXPECT_EQ(AttrAt(10, 9), 0x71);  // the message in blue
  EXPECT_EQ(AttrAt(50, 9), 0x70);  // the rest of the row cleared in black
  EXPECT_EQ(TextAt(10, 10, 53), std::string(53, ' '));
  EXPECT_EQ(AttrAt(10, 10), 0x70);
  EXPECT_EQ(TextAt(38, 9, 1), "0");

  progress.RecordDone(12345);
  EXPECT_EQ(TextAt(10, 9, 28), "Extraction started:  Record ");
  EXPECT_EQ(TextAt(38, 9, 28), "12345" + std::string(23, ' '));
  EXPECT_EQ(TextAt(66, 9, 1), ".");
  EXPECT_EQ(AttrAt(65, 9), 0x71);
  progress.RecordDone(7);
  EXPECT_EQ(TextAt(38, 9, 6), "7     ");
}

// The screen is shown while the console is written, when the last showing is a few tens of
// milliseconds old: after a record's work the next write shows it. A row blanked by one
// write and filled by the next would so be shown blank after every record; each message is
// one write instead. (The pauses only make sure the next write shows the screen.)
TEST_F(ConsoleProgressTest, TheScreenShownWhileAJobRunsNeverHasAMessageRowBlank) {
  struct Shown : screen::Presenter {
    std::vector<std::string> rows9, rows8;
    void Present() override {
      rows9.push_back(TextAt(10, 9, 40));
      rows8.push_back(TextAt(14, 8, 10));
    }
  } shown;
  screen::SetPresenter(&shown);
  auto work = [] { std::this_thread::sleep_for(std::chrono::milliseconds(35)); };
  ConsoleExtractProgress extract;
  extract.JobStarted();
  for (uint32_t record : {1u, 2u}) {
    work();
    extract.RecordDone(record);
  }
  ConsoleTableJobProgress list = ConsoleListProgress(Texts);
  work();
  list.Searching();
  screen::SetPresenter(nullptr);
  ASSERT_GE(shown.rows9.size(), 3u);
  const std::string started = "Extraction started:  Record ";
  EXPECT_EQ(shown.rows9[shown.rows9.size() - 3], started + "1           ");
  EXPECT_EQ(shown.rows9[shown.rows9.size() - 2], started + "2           ");
  EXPECT_EQ(shown.rows8.back(), "<1705>    ");
}

}  // namespace
}  // namespace kade
