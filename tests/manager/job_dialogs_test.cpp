// The list and import dialogs in the real manager on the headless terminal: their phases
// and messages, the tables and list they write (against the batch commands), the import
// stopped by Esc, the notes of a text that lost lines, failures naming their files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "articles/import.h"
#include "common/utils.h"
#include "engine/uniquename.h"
#include "manager/app_commands.h"
#include "manager/import_dialog.h"
#include "manager/list_dialog.h"
#include "platform/runtime/runtime.h"
#include "platform/screen/screen.h"
#include "platform/screen/speaker.h"
#include "tests/door/doorfiles_support.h"
#include "tests/manager/frame_test_support.h"

namespace kade::test {
namespace {

namespace fs = std::filesystem;

// A record-identifier clock that moves on by itself and lets a test look at the screen
// while the import runs: `at` runs at the given reading.
class WatchingClock : public UniqueClock {
 public:
  dos::DateTime Now() override {
    ++readings;
    if (readings == atReading && at) at();
    return clock_.Now();
  }
  void WaitForTick() override {}
  int readings = 0, atReading = 0;
  std::function<void()> at;

 private:
  AdvancingClock clock_{[] {
    dos::DateTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 24;
    t.hour = 9;
    return t;
  }()};
};

std::string DemoText(const std::string& name) { return ReadFile(SourceDir() + "/demo/door/" + name); }

// A text of n small records.
std::string ManyRecords(int n) {
  std::string text = "@KADETYPE=MEMO\r\n";
  for (int i = 0; i < n; ++i) text += "GROUP\r\nItem " + std::to_string(i) + "\r\n1.00\r\nLine\r\n@\r\n";
  return text;
}

// A table's bytes with the RECORD_ID of every record (its last field) blanked, so tables
// built at different moments compare.
std::string WithoutRecordIds(std::string dbf) {
  if (dbf.size() < 32) return dbf;
  const size_t header = static_cast<uint8_t>(dbf[8]) | static_cast<uint8_t>(dbf[9]) << 8;
  const size_t length = static_cast<uint8_t>(dbf[10]) | static_cast<uint8_t>(dbf[11]) << 8;
  for (size_t at = header; at + length <= dbf.size(); at += length) dbf.replace(at + length - 8, 8, 8, '#');
  return dbf;
}

class JobDialogsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    screen::SetSpeaker(&speaker);
    SetUniqueClock(&clock);
  }
  void TearDown() override {
    FrameTest::TearDown();
    SetUniqueClock(nullptr);
    screen::SetSpeaker(nullptr);
  }
  // The text of screen row y (1-based, as the console counts) from column x, n characters,
  // as the screen buffer holds it.
  static std::string At(int x, int y, size_t n) {
    return screen::Screen().RowText(y - 1).substr(static_cast<size_t>(x - 1), n);
  }
  static std::string Trimmed(int x, int y, size_t n) { return TrimRight(At(x, y, n)); }
  tv::TView* Front() const { return tv::TProgram::deskTop->current; }
  int Beeps(unsigned hz) const { return FrameTest::Beeps(speaker, hz); }
  std::vector<std::string> TildeFiles() const {
    std::vector<std::string> out;
    for (const std::string& name : FolderNames(dir.path()))
      if (name[0] == '~') out.push_back(name);
    return out;
  }

  screen::RecordingSpeaker speaker;
  WatchingClock clock;
};

TEST_F(JobDialogsTest, ListFirstScreenMatchesTheGoldenFile) {
  Command(cmArticleLists);
  term.Then([&] { ExpectGoldenScreen(term.Text(), "manager/list_first_screen.txt"); });
  term.Key(tv::kbEsc);
  RunToQuit();
}

TEST_F(JobDialogsTest, ImportFirstScreenMatchesTheGoldenFile) {
  Command(cmImport);
  term.Then([&] { ExpectGoldenScreen(term.Text(), "manager/import_first_screen.txt"); });
  term.Key(tv::kbEsc);
  RunToQuit();
}

TEST_F(JobDialogsTest, ListPhasesCountAndClosing) {
  for (const char* name : {"DBF001.TXT", "DBF002.TXT", "DBF003.TXT", "LOGO_LST.TXT"})
    WriteFile(dir.File(name), DemoText(name));
  JobProgress quiet;
  ASSERT_EQ(ImportAllTextFiles(quiet), 3u);
  Command(cmArticleLists);
  term.Then([&] {
    auto* d = dynamic_cast<ListDialog*>(Front());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DialogPhase, kPhaseWaiting);
    EXPECT_EQ(HelpAllowed, 0);
    EXPECT_TRUE(IsBusy(cmArticleLists));
    EXPECT_EQ(Trimmed(14, 8, 51), Str(res::ListIntro1));
    EXPECT_EQ(Trimmed(14, 9, 51), Str(res::ListIntro2));
    EXPECT_FALSE(Exists(dir.File("KADELST.TXT")));
    speaker.events.clear();
  });
  term.Key(tv::kbF1);  // no help while the dialog is open
  term.Then([&] {
    EXPECT_NE(dynamic_cast<ListDialog*>(Front()), nullptr);
    EXPECT_EQ(Beeps(1000) + Beeps(440), 0);
  });
  term.Key(tv::AltCode('O'));
  term.Then([&] {
    auto* d = dynamic_cast<ListDialog*>(Front());
    ASSERT_NE(d, nullptr) << "OK leaves the dialog open with the result";
    EXPECT_EQ(d->DialogPhase, kPhaseFinished);
    EXPECT_EQ(d->counter, 3u);
    EXPECT_EQ(Trimmed(14, 8, 51), Str(res::JobFinishedText));
    // The count at the end of row 10, in decimal, in blue on light grey.
    const std::string count = Str(res::ListCountText) + "3";
    EXPECT_EQ(Trimmed(14, 10, 51), count);
    EXPECT_EQ(screen::Screen().At(13 + static_cast<int>(count.size()) - 1, 9).attr, 0x71);
    EXPECT_EQ(Trimmed(14, 12, 51), Str(res::JobCloseText));
    EXPECT_EQ(screen::Screen().At(13, 11).attr, 0x70) << "black";
    EXPECT_EQ(Beeps(1000), 1);
    EXPECT_TRUE(Exists(dir.File("KADELST.TXT")));
  });
  term.Key(tv::AltCode('O'));  // OK now closes
  term.Then([&] {
    EXPECT_EQ(dynamic_cast<ListDialog*>(Front()), nullptr);
    EXPECT_EQ(HelpAllowed, 1);
    EXPECT_FALSE(IsBusy(cmArticleLists));
    EXPECT_EQ(Beeps(1000), 2);
  });
  RunToQuit();

  // What the dialog wrote is what `kademgr list` writes from the same tables.
  const std::string written = ReadFile(dir.File("KADELST.TXT"));
  fs::remove(dir.File("KADELST.TXT"));
  const std::string command = "cd '" + dir.path() + "' && '" + BinDir() + "/kademgr' list >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(written, ReadFile(dir.File("KADELST.TXT")));
}

TEST_F(JobDialogsTest, CancelEscAndEnterCloseWithoutRunningTheJob) {
  for (uint16_t command : {cmArticleLists, cmImport}) {
    WriteFile(dir.File("DBF001.TXT"), DemoText("DBF001.TXT"));
    for (uint16_t key : {tv::kbEsc, tv::kbEnter}) {
      Command(command);
      term.Then([&] { speaker.events.clear(); });
      term.Key(key);
      term.Then([&] {
        EXPECT_EQ(dynamic_cast<TJobDialog*>(Front()), nullptr);
        EXPECT_EQ(Beeps(440), 1) << "the cancel beep";
        EXPECT_EQ(HelpAllowed, 1);
      });
    }
  }
  RunToQuit();
  EXPECT_FALSE(Exists(dir.File("KADELST.TXT")));
  EXPECT_FALSE(Exists(dir.File("DBF001.DBF")));
}

TEST_F(JobDialogsTest, ImportOfTwoTextsBuildsWhatTheBatchCommandBuilds) {
  for (const char* name : {"DBF001.TXT", "DBF002.TXT"}) WriteFile(dir.File(name), DemoText(name));
  Command(cmImport);
  term.Then([&] {
    EXPECT_EQ(HelpAllowed, 0);
    EXPECT_TRUE(IsBusy(cmImport));
    EXPECT_EQ(Trimmed(20, 8, 46), Str(res::ImportIntro1));
  });
  term.Key(tv::AltCode('O'));
  term.Then([&] {
    auto* d = dynamic_cast<ImportDialog*>(Front());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DialogPhase, kPhaseFinished);
    EXPECT_EQ(d->counter, 2u);
    EXPECT_FALSE(d->stopped);
    EXPECT_EQ(Trimmed(20, 8, 46), Str(res::JobFinishedText));
    EXPECT_EQ(Trimmed(20, 10, 46), Str(res::ImportCountText) + "2");
    EXPECT_EQ(Trimmed(20, 12, 46), Str(res::JobCloseText));
  });
  term.Key(tv::kbEsc);
  RunToQuit();
  EXPECT_EQ(HelpAllowed, 1);
  EXPECT_FALSE(IsBusy(cmImport));

  TempDir batch;
  for (const char* name : {"DBF001.TXT", "DBF002.TXT"}) WriteFile(batch.File(name), DemoText(name));
  WriteFile(batch.File("KADEMGR.TVR"), ReadFile(BinDir() + "/KADEMGR.TVR"));
  WriteDoorConfig(batch.path());
  const std::string command = "cd '" + batch.path() + "' && '" + BinDir() + "/kademgr' import >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* table : {"DBF001", "DBF002"}) {
    const std::string name(table);
    EXPECT_EQ(WithoutRecordIds(ReadFile(dir.File(name + ".DBF"))),
              WithoutRecordIds(ReadFile(batch.File(name + ".DBF"))))
        << name;
    EXPECT_EQ(ReadFile(dir.File(name + ".DBT")), ReadFile(batch.File(name + ".DBT"))) << name;
  }
  EXPECT_TRUE(TildeFiles().empty());
}

TEST_F(JobDialogsTest, RowElevenCountsTheRecordsWhileTheImportRuns) {
  WriteFile(dir.File("DBF001.TXT"), ManyRecords(120));
  std::string seen;
  clock.atReading = 60;
  clock.at = [&] { seen = At(20, 11, 46); };
  Command(cmImport);
  term.Key(tv::AltCode('O'));
  term.Then([&] { EXPECT_EQ(dynamic_cast<ImportDialog*>(Front())->counter, 1u); });
  term.Key(tv::kbEsc);
  RunToQuit();
  // The 60th identifier is made for the 60th record, before it is stored.
  EXPECT_EQ(TrimRight(seen), Str(res::RecordsReadText) + "59");
  EXPECT_EQ(screen::Screen().At(19, 10).attr & 0x0F, 0x01) << "blue";
}

TEST_F(JobDialogsTest, EscDuringALongImportKeepsEveryOldTable) {
  for (const char* name : {"DBF001.TXT", "DBF002.TXT"}) WriteFile(dir.File(name), DemoText(name));
  JobProgress quiet;
  ASSERT_EQ(ImportAllTextFiles(quiet), 2u);
  std::vector<std::string> before;
  for (const char* f : {"DBF001.DBF", "DBF001.DBT", "DBF002.DBF", "DBF002.DBT"})
    before.push_back(ReadFile(dir.File(f)));
  WriteFile(dir.File("DBF001.TXT"), ManyRecords(5000));
  WriteFile(dir.File("DBF002.TXT"), ManyRecords(10));
  clock.readings = 0;

  Command(cmImport);
  term.Key(tv::AltCode('O'));
  term.Key(tv::kbEsc);  // arrives while the first text is being imported
  term.Then([&] {
    auto* d = dynamic_cast<ImportDialog*>(Front());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->stopped);
    EXPECT_EQ(d->counter, 0u);
    EXPECT_EQ(d->DialogPhase, kPhaseFinished);
    EXPECT_EQ(clock.readings, 1) << "stopped after the current record";
    EXPECT_EQ(Trimmed(20, 8, 46), Str(res::ImportStoppedText));
    EXPECT_EQ(Trimmed(20, 10, 46), Str(res::ImportCountText) + "0");
    EXPECT_EQ(Trimmed(20, 11, 46), Str(res::LeftAsItWasText) + "DBF001.DBF");
    EXPECT_TRUE(TildeFiles().empty());
  });
  term.Key(tv::kbEsc);
  RunToQuit();
  std::vector<std::string> after;
  for (const char* f : {"DBF001.DBF", "DBF001.DBT", "DBF002.DBF", "DBF002.DBT"}) after.push_back(ReadFile(dir.File(f)));
  EXPECT_EQ(after, before) << "old tables byte for byte";
  EXPECT_TRUE(TildeFiles().empty());
}

// What stops a running import and what does not: the stopping input arrives while the first
// record is built; other input is dropped and the import goes on to its end.
struct StopCase {
  const char* what;
  void (*input)(term::HeadlessTerminal&);
  bool stops;
};
const StopCase kStopCases[] = {
    {"Esc", [](term::HeadlessTerminal& t) { t.Key(tv::kbEsc); }, true},
    {"Enter, Cancel being the default", [](term::HeadlessTerminal& t) { t.Key(tv::kbEnter); }, true},
    {"a click on Cancel", [](term::HeadlessTerminal& t) { t.Click(26, 16); }, true},
    {"a click on the close icon", [](term::HeadlessTerminal& t) { t.Click(13, 2); }, true},
    {"a click on the dialog's empty view", [](term::HeadlessTerminal& t) { t.Click(40, 9); }, false},
    {"a click on the frame beside the close icon", [](term::HeadlessTerminal& t) { t.Click(16, 2); }, false},
    {"a letter", [](term::HeadlessTerminal& t) { t.Key(0, 'x'); }, false},
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

class ImportStopTest : public JobDialogsTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ImportStopTest, StopsOnlyOnEscEnterCancelOrTheCloseIcon) {
  const StopCase& c = GetParam();
  WriteFile(dir.File("DBF001.TXT"), ManyRecords(c.stops ? 5000 : 30));
  Command(cmImport);
  term.Key(tv::AltCode('O'));
  c.input(term);
  term.Then([&] {
    auto* d = dynamic_cast<ImportDialog*>(Front());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->stopped, c.stops);
    EXPECT_EQ(Beeps(440), c.stops ? 1 : 0) << "the cancel beep when it stops";
    EXPECT_EQ(d->counter, c.stops ? 0u : 1u);
    EXPECT_EQ(d->DialogPhase, kPhaseFinished);
    EXPECT_EQ(fs::exists(dir.File("DBF001.DBF")), !c.stops);
    // There was no table before: none is left "as it was".
    if (c.stops) {
      EXPECT_EQ(Trimmed(20, 11, 46), Str(res::NotBuiltText) + "DBF001.DBF");
    }
    EXPECT_TRUE(TildeFiles().empty());
  });
  term.Key(tv::kbEsc);
  RunToQuit();
}

INSTANTIATE_TEST_SUITE_P(Input, ImportStopTest, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

TEST_F(JobDialogsTest, LinesTheImportCouldNotStoreAreNoted) {
  WriteFile(dir.File("DBF001.TXT"),
            "@KADETYPE=MEMO\r\nA\r\nB\r\n1\r\n@\r\n\x1A"
            "C\r\nD\r\n2\r\n@\r\n");
  WriteFile(dir.File("DBF002.TXT"), "@KADETYPE=MEMO\r\nA\r\nB\r\n1\r\n@\r\nC\r\nD\r\n2\r\nNo end line\r\n");
  Command(cmImport);
  term.Key(tv::AltCode('O'));
  term.Then([&] {
    auto* d = dynamic_cast<ImportDialog*>(Front());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->counter, 2u);
    const std::vector<std::string> notes = {
        "DBF001.TXT:6: 4 lines with text after the Ctrl-Z (end-of-file mark) were ignored",
        "DBF002.TXT:6: the record from here to the end of the text has no end line (@) and was not stored"};
    EXPECT_EQ(d->notes, notes);
    // The first on row 11, ended at a blank; every note whole in the file row 13 names.
    EXPECT_EQ(Trimmed(20, 11, 46), "DBF001.TXT:6: 4 lines with text after the...");
    EXPECT_EQ(Trimmed(20, 13, 46), "2 notes" + Str(res::NotesFileText));
    EXPECT_EQ(ReadFile(dir.File(kImportNotesFileName)), notes[0] + "\r\n" + notes[1] + "\r\n");
  });
  term.Key(tv::kbEsc);
  RunToQuit();
}

// An import while another runs in the folder (here a second process holds the lock): the
// dialog says why and changes nothing, and the manager goes on.
TEST_F(JobDialogsTest, AnImportWhileAnotherRunsIsRefusedInTheDialog) {
  WriteFile(dir.File("DBF001.TXT"), ManyRecords(2));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    ImportLock lock(ImportLock::Use::kImport);
    char b = 1;
    if (write(ready[1], &b, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char b = 0;
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  Command(cmImport);
  term.Key(tv::AltCode('O'));
  term.Then([&] { EXPECT_TRUE(term.Shows("Another import runs in this folder")) << term.Text(); });
  term.Key(tv::kbEnter);  // the message box
  term.Then([&] {
    auto* d = dynamic_cast<ImportDialog*>(Front());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->counter, 0u);
    EXPECT_EQ(d->refusal, "another import runs in this folder (" + dos::CurrentDirectory() + "); nothing was changed");
    EXPECT_EQ(Trimmed(20, 8, 46), Str(res::ImportRefusedText)) << term.Text();
    EXPECT_EQ(Trimmed(20, 9, 46), "") << "the intro is gone";
  });
  term.Key(tv::kbEsc);
  RunToQuit();
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_FALSE(test::Exists(dir.File("DBF001.DBF")));
  EXPECT_TRUE(TildeFiles() == std::vector<std::string>{"~KADEIMP.LOCK"}) << "only the other's lock";
}

// A refusal after a text was imported: the intro and the job's rows are gone before the
// refusal's box shows, and the count says what was imported.
TEST_F(JobDialogsTest, ARefusalPartWayCountsWhatWasImportedAndClearsTheRows) {
  WriteFile(dir.File("DBF001.TXT"), ManyRecords(2));
  WriteFile(dir.File("DBF002.TXT"), ManyRecords(2));
  fs::create_symlink(dir.File("elsewhere"), dir.File("~DBF002.DBF"));
  Command(cmImport);
  term.Key(tv::AltCode('O'));
  term.Then([&] {
    EXPECT_TRUE(term.Shows("~DBF002.DBF is a symbolic link")) << term.Text();
    EXPECT_FALSE(term.Shows(Str(res::ImportIntro2))) << term.Text();
  });
  term.Key(tv::kbEnter);  // the message box
  term.Then([&] {
    auto* d = dynamic_cast<ImportDialog*>(Front());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->counter, 1u);
    EXPECT_EQ(Trimmed(20, 8, 46), Str(res::ImportRefusedText));
    EXPECT_EQ(Trimmed(20, 10, 46), Str(res::ImportCountText) + "1");
    for (int row : {9, 11, 13}) EXPECT_EQ(Trimmed(20, row, 46), "") << row;
  });
  term.Key(tv::kbEsc);
  RunToQuit();
  EXPECT_TRUE(test::Exists(dir.File("DBF001.DBF")));
  EXPECT_FALSE(test::Exists(dir.File("DBF002.DBF")));
}

// A listing that meets a table an import left half-replaced, which it cannot mend (the new
// memo file is gone): the dialog names the table to import again; KADELST.TXT stays.
TEST_F(JobDialogsTest, AListingThatMeetsAHalfReplacedTableNamesIt) {
  WriteFile(dir.File("DBF001.TXT"), ManyRecords(2));
  JobProgress quiet;
  ASSERT_EQ(ImportAllTextFiles(quiet), 1u);
  fs::rename(dir.File("DBF001.DBF"), dir.File("~DBF001.NEW"));  // as a kill between the renames leaves it,
  fs::remove(dir.File("DBF001.DBT"));                           // with the memo file lost since
  WriteFile(dir.File("KADELST.TXT"), "the old list\r\n");
  Command(cmArticleLists);
  term.Key(tv::AltCode('O'));
  term.Then([&] {
    EXPECT_TRUE(term.Shows("An import of DBF001 was stopped")) << term.Text();
    EXPECT_TRUE(term.Shows("import DBF001 again.")) << term.Text();
  });
  term.Key(tv::kbEnter);  // the message box
  term.Then([&] { EXPECT_EQ(Trimmed(14, 8, 51), Str(res::ListRefusedText)) << term.Text(); });
  term.Key(tv::kbEsc);
  RunToQuit();
  EXPECT_EQ(ReadFile(dir.File("KADELST.TXT")), "the old list\r\n");
  EXPECT_TRUE(test::Exists(dir.File("~DBF001.NEW")));
}

// A failure inside a job ends the program through the run-time error handler; the error
// names what failed, and nothing half-written is left.
TEST_F(JobDialogsTest, FailuresNameTheirFilesAndLeaveTheOldFiles) {
  WriteFile(dir.File("DBF001.TXT"), ManyRecords(3));
  JobProgress quiet;
  ASSERT_EQ(ImportAllTextFiles(quiet), 1u);
  const std::string oldTable = ReadFile(dir.File("DBF001.DBF")), oldMemo = ReadFile(dir.File("DBF001.DBT"));
  WriteFile(dir.File("DBF001.TXT"), ManyRecords(400));
  Command(cmImport);
  term.Key(tv::AltCode('O'));
  try {
    FileSizeLimit full(8192);  // the disk fills up half-way
    RunToQuit();
    ADD_FAILURE() << "no run-time error";
  } catch (const kade::RunError& error) {
    EXPECT_EQ(error.code(), 101) << error.what();
    EXPECT_EQ(error.subject(), "importing DBF001.TXT into DBF001.DBF");
  }
  app.reset();
  EXPECT_EQ(ReadFile(dir.File("DBF001.DBF")), oldTable);
  EXPECT_EQ(ReadFile(dir.File("DBF001.DBT")), oldMemo);
  EXPECT_TRUE(TildeFiles().empty()) << FolderNames(dir.path()).size();

  // The listing stops at a table it cannot read; the notice names the table and why, and
  // the old list stays.
  WriteFile(dir.File("KADELST.TXT"), "the old list\r\n");
  auto listingFails = [&](uint16_t code, const std::string& subject) {
    Command(cmArticleLists);
    term.Key(tv::AltCode('O'));
    try {
      RunToQuit();
      ADD_FAILURE() << "no run-time error";
    } catch (const kade::RunError& error) {
      EXPECT_EQ(error.code(), code);
      EXPECT_EQ(error.subject(), subject);
    }
    app.reset();
    EXPECT_EQ(ReadFile(dir.File("KADELST.TXT")), "the old list\r\n");
  };
  // A table without its memo file: both are named.
  fs::remove(dir.File("DBF001.DBT"));
  listingFails(2, "listing DBF001.DBF into KADELST.TXT; its memo file DBF001.DBT is missing");
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"BBS.LOG", "DBF001.DBF", "DBF001.TXT", "KADE.CFG",
                                                               "KADELST.TXT", "KADEMGR.TVR"}));
  // A file that is no table: the run time knows no text for the engine's code, so the
  // subject says what the engine found, as kademgr list does.
  WriteFile(dir.File("DBF001.DBF"), "garbage garbage garbage garbage garbage");
  listingFails(1001, "listing DBF001.DBF into KADELST.TXT: not a dBase table (unknown version byte)");
}

}  // namespace
}  // namespace kade::test
