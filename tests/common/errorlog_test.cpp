/*
 * Checks how a run-time error becomes a text, a line in ERROR.LOG and a notice on the screen. The
 * first tests call the text, layout and append functions directly with fixed times and addresses.
 * The ErrorHandlerTest cases instead run a closure through RunProgram with the handler installed,
 * then look at the exit code, the screen, the recorded bells and the log. The log is found through
 * the working directory, so a test that touches it first moves into a temporary folder. Screen,
 * speaker and presenter are shared by the whole process, which is why the fixture sets them before
 * each test and detaches its own objects after it.
 */
#include "common/errorlog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "common/refusal.h"
#include "platform/screen/console.h"
#include "platform/screen/screen.h"
#include "platform/screen/speaker.h"
#include "tests/support/test_support.h"

namespace kade {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Year, month, day, weekday (0 is Sunday), hour, minute, second and a last part that the log line
// does not show. The one-digit values make missing zero padding visible: 9, 5, 7 must come out as
// 09:05:07.
constexpr dos::DateTime kMarch3 = {1996, 3, 3, 0, 9, 5, 7, 0};

TEST(ErrorText, Table) {
  // Numbers without a text of their own occur between the known ones too (7, 33, 217), not just
  // beyond them, and all of these rows show the number itself. 65535 is the largest value the code
  // can hold.
  struct Row {
    uint16_t code;
    const char* text;
  } rows[] = {
      {1, "Invalid function number"},
      {5, "File access denied"},
      {18, "No more files"},
      {106, "Invalid numeric format"},
      {150, "Disk is write-protected"},
      {155, "Bad drive request structure length"},
      {162, "Hardware failure"},
      {200, "Division by zero"},
      {216, "General Protection fault"},
      {255, "User used ^C to abort program"},
      {300, "Unknown error (#300)"},
      {0, "Unknown error (#0)"},
      {7, "Unknown error (#7)"},
      {33, "Unknown error (#33)"},
      {217, "Unknown error (#217)"},
      {1107, "Unknown error (#1107)"},
      {65535, "Unknown error (#65535)"},
  };
  for (const Row& r : rows) EXPECT_EQ(ErrorText(r.code), r.text) << r.code;
}

TEST(ErrorLog, LineLayout) {
  // Segment and offset are printed as four upper-case hexadecimal digits, so 0x00C4 keeps its
  // leading zeros, while the error number is decimal.
  EXPECT_EQ(ErrorLogLine(kMarch3, 5, 0x1A2B, 0x00C4),
            "03/03/1996 09:05:07 Runtime error 5 at 1A2B:00C4 (File access denied)");
  const dos::DateTime late = {2026, 12, 31, 4, 23, 59, 58, 99};
  EXPECT_EQ(ErrorLogLine(late, 300, 0, 0xFFFF),
            "31/12/2026 23:59:58 Runtime error 300 at 0000:FFFF (Unknown error (#300))");
}

TEST(ErrorLog, CreatedWhenMissingThenAppended) {
  TempDir dir;
  dir.ChangeInto();
  AppendErrorLog(kMarch3, 5, 0x1A2B, 0x00C4);
  const std::string first = "03/03/1996 09:05:07 Runtime error 5 at 1A2B:00C4 (File access denied)\r\n";
  EXPECT_EQ(ReadFile(dir.File("ERROR.LOG")), first);
  const dos::DateTime nextDay = {1996, 3, 4, 1, 18, 0, 1, 0};
  // The offset is given in decimal here: 1107 = 4 * 256 + 5 * 16 + 3, hence 0453 in the line. The
  // date is written day first, so 4 March is 04/03.
  AppendErrorLog(nextDay, 101, 0, 1107);
  EXPECT_EQ(ReadFile(dir.File("ERROR.LOG")),
            first + "04/03/1996 18:00:01 Runtime error 101 at 0000:0453 (Disk write error)\r\n");
}

TEST(ErrorLog, AppendsToAnExistingLog) {
  const std::string line = "03/03/1996 09:05:07 Runtime error 2 at 0000:0000 (File not found)\r\n";
  // With the mark at byte 0 the file has 201 bytes, and its last 128 begin at byte 73. The mark
  // lies before them, so it stays and the line goes after the text.
  const std::string far(200, 'x');
  struct Row {
    const char* name;  // as it is on disk: found case-blind
    std::string before, after;
  } rows[] = {
      {"error.log", "old line\r\n", "old line\r\n" + line},
      {"ERROR.LOG", "old line\r\n\x1A", "old line\r\n" + line},  // a DOS end-of-file mark
      {"ERROR.LOG", "old\r\n\x1A\x1A", "old\r\n" + line},
      {"ERROR.LOG", "\x1A" + far, "\x1A" + far + line},  // not in the last 128 bytes
  };
  for (const Row& r : rows) {
    TempDir dir;
    dir.ChangeInto();
    WriteFile(dir.File(r.name), r.before);
    // End-of-file marks near the end are overwritten, not kept: after "old line\r\n" the new line
    // starts at byte 10, where the mark stood. Text behind a mark would be hidden from DOS
    // programs that stop reading there.
    AppendErrorLog(kMarch3, 2, 0, 0);
    EXPECT_EQ(ReadFile(dir.File(r.name)), r.after) << r.name << " " << r.before.size();
  }
}

TEST(ErrorLog, AReadOnlyLogRaisesTheIoErrorAndKeepsItsLines) {
  TempDir dir;
  dir.ChangeInto();
  WriteFile(dir.File("ERROR.LOG"), "old line\r\n");
  chmod(dir.File("ERROR.LOG").c_str(), 0444);
  try {
    AppendErrorLog(kMarch3, 5, 0, 0);
    FAIL() << "no error raised";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  EXPECT_EQ(ReadFile(dir.File("ERROR.LOG")), "old line\r\n");
}

// A link, a folder, a pipe or a second name at ERROR.LOG: nothing is written, the file a
// link leads to keeps every byte (the text after its Ctrl-Z too), and nothing blocks.
TEST(ErrorLog, OnlyARegularFileOfTheFolderIsAppendedTo) {
  // The mark is within the last 128 bytes, where an ordinary log would be cut, so an append
  // through the link would show as a lost tail. A hex escape takes in every hex digit that
  // follows, so the text after \x1A must not start with 0-9 or a-f.
  const std::string elsewhere = "kept\r\n\x1Atail after the mark";
  struct Row {
    const char* what;
    std::function<void(const TempDir& dir, const std::string& target)> plant;
    const char* named;
  } rows[] = {
      {"symbolic link",
       [](const TempDir& d, const std::string& t) { std::filesystem::create_symlink(t, d.File("ERROR.LOG")); },
       "a symbolic link"},
      {"dangling link",
       [](const TempDir& d, const std::string&) {
         // The link's goal is never created, so the check for "gone" at the end of the loop shows
         // whether a write went through it.
         std::filesystem::create_symlink(d.File("gone"), d.File("ERROR.LOG"));
       },
       "a symbolic link"},
      {"hard link",
       [](const TempDir& d, const std::string& t) { std::filesystem::create_hard_link(t, d.File("ERROR.LOG")); },
       "a file with another name too (a hard link)"},
      {"named pipe",
       [](const TempDir& d, const std::string&) { ASSERT_EQ(mkfifo(d.File("ERROR.LOG").c_str(), 0600), 0); },
       "not a regular file"},
      {"folder", [](const TempDir& d, const std::string&) { std::filesystem::create_directory(d.File("ERROR.LOG")); },
       "a folder"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The target sits in a folder of its own, apart from the log's. The hard link case needs both
    // folders on one file system.
    TempDir other, dir;
    const std::string target = other.File("private.log");
    WriteFile(target, elsewhere);
    dir.ChangeInto();
    r.plant(dir, target);
    // A refusal is a JobRefused, not the RunError of a read-only log; a RunError would pass this
    // catch and fail the test.
    try {
      AppendErrorLog(kMarch3, 5, 0, 0);
      ADD_FAILURE() << "written";
    } catch (const JobRefused& refused) {
      EXPECT_NE(refused.sentence().find(std::string("ERROR.LOG is ") + r.named), std::string::npos)
          << refused.sentence();
    }
    EXPECT_EQ(ReadFile(target), elsewhere);
    EXPECT_FALSE(std::filesystem::exists(dir.File("gone")));
  }
}

// The handler as the programs use it: installed around a loop that ends by a run-time
// error or a halt, run by RunProgram.
class ErrorHandlerTest : public ::testing::Test {
 protected:
  struct CountingPresenter : screen::Presenter {
    int count = 0;
    void Present() override { ++count; }
  };

  void SetUp() override {
    dir_.ChangeInto();
    // The expected line breaks and row numbers below hold for 80 columns and 25 rows.
    screen::Screen().Resize(80, 25);
    console::TextAttr(0x1E);  // the notice must not depend on the colours in use
    console::ClrScr();
    screen::SetSpeaker(&speaker_);
    screen::SetPresenter(&presenter_);
  }
  void TearDown() override {
    // Needed here as well, because an error thrown by end() skips the removal in
    // RunLoopEndingWith. The speaker and presenter are members of this fixture, so the global
    // pointers must be cleared before they are destroyed.
    RemoveErrorHandler();
    screen::SetSpeaker(nullptr);
    screen::SetPresenter(nullptr);
    console::TextAttr(0x07);
  }
  // Gives back the exit code of RunProgram, which is 0 for an error the handler has dealt with,
  // whatever the error's number.
  int RunLoopEndingWith(const std::function<void()>& end) {
    return RunProgram([&] {
      InstallErrorHandler();
      end();
      RemoveErrorHandler();
      return 0;
    });
  }
  std::string Log() const { return test::Exists(dir_.File("ERROR.LOG")) ? ReadFile(dir_.File("ERROR.LOG")) : "<none>"; }
  // Rows count from 1 here, as for the cursor, but from 0 in RowText: Row(5) is RowText(4).
  static std::string Row(int y1) { return TrimmedRow(screen::Screen().RowText(y1 - 1)); }
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased and the result is empty.
  static std::string TrimmedRow(std::string row) { return row.erase(row.find_last_not_of(' ') + 1); }
  int Bells() const {
    int n = 0;
    for (const auto& e : speaker_.events) n += e.kind == screen::RecordingSpeaker::Event::kBell;
    return n;
  }

  TempDir dir_;
  screen::RecordingSpeaker speaker_;
  CountingPresenter presenter_;
};

TEST_F(ErrorHandlerTest, ARunTimeErrorIsShownLoggedAndEndsWithZero) {
  EXPECT_EQ(RunLoopEndingWith([] { RaiseRunError(5, 0x00C4); }), 0);
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "Murphy arround, please contact: Orbanel Developments !!!!!!");
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Row(5), "\xFE Runtime error 5 at 0000:00C4 (File access denied)");
  // Column first, both from 0, so this is the start of Row(5). SetUp left 0x1E as the colour in
  // use, so 0x0F must come from the notice.
  EXPECT_EQ(screen::Screen().At(0, 4).attr, 0x0F);
  EXPECT_EQ(console::WhereY(), 6);
  EXPECT_EQ(Bells(), 3);
  EXPECT_GE(presenter_.count, 1);
  // Stamped with the clock: "dd/mm/yyyy hh:mm:ss ".
  const std::string log = Log();
  // Guards the substr calls, which throw when they start past the end of the text.
  ASSERT_GT(log.size(), 20u) << log;
  // The time is the real clock's, so only the separators are compared: slashes at 2 and 5, the
  // blank at 10, colons at 13 and 16. The stamp fills bytes 0 to 18, and the rest starts at 19.
  EXPECT_EQ(log.substr(2, 1) + log.substr(5, 1) + log.substr(10, 1) + log.substr(13, 1) + log.substr(16, 1), "// ::");
  EXPECT_EQ(log.substr(19), " Runtime error 5 at 0000:00C4 (File access denied)\r\n");
}

TEST_F(ErrorHandlerTest, TheNoticeNamesWhatTheFailureWasAbout) {
  EXPECT_EQ(RunLoopEndingWith([] {
              RunError error(101);
              error.SetSubject("importing DBF001.TXT into DBF001.DBF");
              throw error;
            }),
            0);
  EXPECT_EQ(Row(5), "\xFE Runtime error 101 at 0000:0000 (Disk write error)");
  EXPECT_EQ(Row(6), "  While importing DBF001.TXT into DBF001.DBF.");
  EXPECT_EQ(Log().substr(19), " Runtime error 101 at 0000:0000 (Disk write error)\r\n")
      << "the log line keeps its layout";
}

TEST_F(ErrorHandlerTest, ALongSubjectIsBrokenAtBlanksInsideTheScreen) {
  RunLoopEndingWith([] {
    RunError error(2);
    // The first row ends after "is" at 72 columns; " missing," would bring it to 81, one more than
    // the screen has. The second row is indented like the first.
    error.SetSubject("listing DBF002.DBF into KADELST.TXT; its memo file DBF002.DBT is missing, as it was moved away");
    throw error;
  });
  EXPECT_EQ(Row(6), "  While listing DBF002.DBF into KADELST.TXT; its memo file DBF002.DBT is");
  EXPECT_EQ(Row(7), "  missing, as it was moved away.");
}

TEST_F(ErrorHandlerTest, AHaltWithACodeIsLoggedAtAddressZero) {
  EXPECT_EQ(RunLoopEndingWith([] { Halt(1); }), 0);
  EXPECT_EQ(Row(5), "\xFE Runtime error 1 at 0000:0000 (Invalid function number)");
  EXPECT_NE(Log().find(" Runtime error 1 at 0000:0000 (Invalid function number)\r\n"), std::string::npos);
}

TEST_F(ErrorHandlerTest, CtrlBreakWritesItsTextAndLogsNothing) {
  // Row 10 shows that the text is written where the cursor stands, without the cleared screen and
  // fixed rows of the error notice.
  console::GotoXY(1, 10);
  EXPECT_EQ(RunLoopEndingWith([] { throw RunError(255); }), 0);
  EXPECT_EQ(Row(10), "User used ^C to abort program");
  EXPECT_EQ(console::WhereY(), 11);
  EXPECT_EQ(Bells(), 0);
  EXPECT_EQ(Log(), "<none>");
}

TEST_F(ErrorHandlerTest, NormalEndsAndEndsOutsideTheLoopAreNotLogged) {
  EXPECT_EQ(RunLoopEndingWith([] {}), 0);
  EXPECT_EQ(RunLoopEndingWith([] { Halt(0); }), 0);
  // Halt(0) has just ended the loop, and the handler must not outlive it, or the next error would
  // be handled as if the loop still ran.
  EXPECT_FALSE(ErrorHandlerInstalled());
  // After the loop the run time reports the error itself and ends with its code.
  EXPECT_EQ(RunProgram([]() -> int { RaiseRunError(5); }), 5);
  EXPECT_EQ(Log(), "<none>");
  EXPECT_EQ(Bells(), 0);
}

TEST_F(ErrorHandlerTest, ALogThatCannotBeWrittenEndsWithItsOwnError) {
  // The file has to exist before it is made read-only, otherwise the handler could simply create a
  // new log.
  WriteFile(dir_.File("ERROR.LOG"), "");
  chmod(dir_.File("ERROR.LOG").c_str(), 0444);
  // The 5 is the failed write to the log (access denied); it takes the place of the original error
  // 2.
  EXPECT_EQ(RunLoopEndingWith([] { RaiseRunError(2); }), 5);
  EXPECT_EQ(Row(5), "\xFE Runtime error 2 at 0000:0000 (File not found)");  // the notice came first
  EXPECT_EQ(Log(), "");
}

TEST_F(ErrorHandlerTest, ALinkAtTheLogGetsTheLineOnStderrInstead) {
  TempDir other;
  WriteFile(other.File("private.log"), "kept\r\n");
  std::filesystem::create_symlink(other.File("private.log"), dir_.File("ERROR.LOG"));
  testing::internal::CaptureStderr();
  // A refused link still ends with 0, unlike the read-only log above, because the line has found
  // another way out. It ends in a plain line feed on stderr.
  EXPECT_EQ(RunLoopEndingWith([] { RaiseRunError(2); }), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ERROR.LOG is a symbolic link, which is never written to; the error was: "), std::string::npos)
      << err;
  EXPECT_NE(err.find(" Runtime error 2 at 0000:0000 (File not found)\n"), std::string::npos) << err;
  EXPECT_EQ(Row(5), "\xFE Runtime error 2 at 0000:0000 (File not found)");
  EXPECT_EQ(ReadFile(other.File("private.log")), "kept\r\n");
}

}  // namespace
}  // namespace kade
