// The batch commands as the sysop's scripts run them: kademgr import and list, kadeext door
// and xarvo; what they print, their exit codes, the files they leave.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace kade {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out, err;
};

class BatchCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"kademgr", "kadeext"})
      if (!test::Exists(test::BinDir() + "/" + program)) GTEST_SKIP() << program << " is not built";
    if (!test::Exists(test::BinDir() + "/KADEMGR.TVR")) GTEST_SKIP() << "KADEMGR.TVR is not built";
  }

  // Runs the program with the words in `dir` (default: the test's folder).
  // `env` goes in front of the command ("NAME='value' ").
  Outcome Start(const std::string& words, const std::string& dir = "", const std::string& env = "") {
    std::string where = dir.empty() ? dir_.path() : dir;
    std::size_t space = words.find(' ');
    std::string program = words.substr(0, space);
    std::string rest = space == std::string::npos ? "" : words.substr(space);
    std::string cmd = "cd '" + where + "' && " + env + "'" + test::BinDir() + "/" + program + "'" + rest + " >'" +
                      dir_.File(".out") + "' 2>'" + dir_.File(".err") + "'";
    int status = std::system(cmd.c_str());
    Outcome run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = test::ReadFile(dir_.File(".out"));
    run.err = test::ReadFile(dir_.File(".err"));
    fs::remove(dir_.File(".out"));
    fs::remove(dir_.File(".err"));
    return run;
  }
  void Door() {
    fs::copy_file(test::BinDir() + "/KADEMGR.TVR", dir_.File("KADEMGR.TVR"));
    test::WriteDoorConfig(dir_.path());
  }

  test::TempDir dir_;
};

TEST_F(BatchCommandTest, ImportListAndExtractInTheDoorFolder) {
  Door();
  test::WriteFile(dir_.File("DBF001.TXT"), "@NO_TAX\r\n@KADETYPE=MEMO\r\nA\r\nGroup\r\n1.00\r\nOne\r\n@\r\n");
  test::WriteFile(dir_.File("DBF002.TXT"),
                  "@KADETYPE=PICKLIST\r\nB\r\nOther\r\n2.00\r\nTwo\r\n@\r\nC\r\n\r\n3\r\nX\r\n@\r\n");

  // Without a terminal (cron) success prints nothing; -v gives the summaries.
  Outcome quiet = Start("kademgr import");
  EXPECT_EQ(quiet.code, 0) << quiet.err;
  EXPECT_EQ(quiet.out + quiet.err, "");
  Outcome import = Start("kademgr import -v");
  EXPECT_EQ(import.code, 0) << import.err;
  EXPECT_EQ(import.out, "2 import texts imported\n");
  EXPECT_NE(import.err.find("imported DBF001.TXT into DBF001.DBF: 1 record\n"), std::string::npos) << import.err;
  EXPECT_NE(import.err.find("imported DBF002.TXT into DBF002.DBF: 2 records\n"), std::string::npos);
  EXPECT_TRUE(test::Exists(dir_.File("KADE.CFG")));  // the manager's start-up creates it

  // What a text loses is said, each with its line, and the import ends with 3: lines
  // after a Ctrl-Z, a last record without end line.
  test::WriteFile(dir_.File("DBF003.TXT"),
                  "@KADETYPE=MEMO\r\nA\r\nB\r\n1\r\n@\r\nC\r\nD\r\n2\r\n\x1A"
                  "E\r\nF\r\n");
  Outcome lossy = Start("kademgr import");
  EXPECT_EQ(lossy.code, 3) << lossy.err;
  EXPECT_NE(lossy.err.find("DBF003.TXT:6: the record from here to the end of the text has no end line (@) and was "
                           "not stored\nDBF003.TXT:9: 2 lines with text after the Ctrl-Z (end-of-file mark) were "
                           "ignored\nkademgr: imported DBF003.TXT into DBF003.DBF: 1 record; some of the text was "
                           "not stored as written, as told above\n"),
            std::string::npos)
      << lossy.err;
  EXPECT_EQ(lossy.out, "3 import texts imported\n");
  fs::remove(dir_.File("DBF003.TXT"));
  fs::remove(dir_.File("DBF003.DBF"));
  fs::remove(dir_.File("DBF003.DBT"));

  Outcome quietList = Start("kademgr list");
  EXPECT_EQ(quietList.code, 0) << quietList.err;
  EXPECT_EQ(quietList.out + quietList.err, "");
  Outcome list = Start("kademgr list --verbose");
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out, "KADELST.TXT written: 2 article tables listed\n");
  EXPECT_NE(list.err.find("kademgr: listed DBF002.DBF (PICKLIST style): 2 records\n"), std::string::npos) << list.err;
  std::string lst = test::ReadFile(dir_.File("KADELST.TXT"));
  EXPECT_NE(lst.find("Group\r\n\xC4\xC4\xC4\xC4\xC4\r\n"), std::string::npos);
  EXPECT_NE(lst.find("Two" + std::string(53, ' ') + "  " + std::string(8, ' ') + "2.00\r\n"), std::string::npos);

  // A folder name in UTF-8 is shown as the host's text.
  const std::string out = "out-\xC3\xA4";
  fs::create_directories(dir_.File(out));
  Outcome quietDoor = Start("kadeext door ../DBF002.DBF", dir_.File(out));
  EXPECT_EQ(quietDoor.code, 0) << quietDoor.err;
  EXPECT_EQ(quietDoor.out + quietDoor.err, "");
  Outcome door = Start("kadeext door -v ../DBF002.DBF", dir_.File(out));
  EXPECT_EQ(door.code, 0) << door.err;
  EXPECT_EQ(door.out, "Created File: " + dir_.File(out + "/DBF002.CVT") + " (2 records)\n");
  EXPECT_NE(test::ReadFile(dir_.File(out + "/DBF002.CVT")).find("@KADETYPE=PICKLIST  \r\nB"), std::string::npos);
}

// Each command's own help, wherever --help stands after the command word: on stdout,
// exit 0, nothing read or created in the folder.
TEST_F(BatchCommandTest, CommandHelpOnStdoutWithExitCode0) {
  const struct {
    const char* words;
    const char* begins;
  } cases[] = {
      {"kademgr import --help", "Usage: kademgr import [--dry-run] [-v]\n"},
      {"kademgr list -h", "Usage: kademgr list [-v]\n"},
      {"kademgr stats --json --help", "Usage: kademgr stats [--json | --html] [-v]\n"},
      {"kadeext door --help", "Usage: kadeext door [-v] FILE\n"},
      {"kadeext xarvo DBF001.DBF -h", "Usage: kadeext xarvo [-v] FILE\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    Outcome help = Start(c.words);
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind(c.begins, 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
  }
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

// A note (what the rules do on purpose) is a summary: cron hears nothing of it, -v shows it.
TEST_F(BatchCommandTest, ANoteOfTheImportShowsOnlyWithVerbose) {
  Door();
  test::WriteFile(dir_.File("DBF001.TXT"), "@KADETYPE=PICKLIST\r\nB\r\nOther\r\n2.00\r\n@\r\n");
  Outcome quiet = Start("kademgr import");
  EXPECT_EQ(quiet.code, 0) << quiet.err;
  EXPECT_EQ(quiet.out + quiet.err, "");
  Outcome verbose = Start("kademgr import -v");
  EXPECT_EQ(verbose.code, 0) << verbose.err;
  EXPECT_NE(verbose.err.find("DBF001.TXT:1: note: the record has no description lines"), std::string::npos)
      << verbose.err;
}

// A mistyped KADE_DRIVES entry is named before the command runs; the command goes on.
TEST_F(BatchCommandTest, AMistypedDriveEntryIsNamed) {
  Door();
  for (const char* entry : {"C:/srv/bbs/c", "C = /srv/bbs/c"}) {
    SCOPED_TRACE(entry);
    Outcome list = Start("kademgr list", "", std::string("KADE_DRIVES='") + entry + ";D=/tmp' ");
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.err, std::string("kademgr: KADE_DRIVES: the entry '") + entry +
                            "' maps no drive; write it as LETTER=/folder, for example C=/srv/bbs/c\n");
  }
}

TEST_F(BatchCommandTest, FailuresAndWrongUsage) {
  // Without KADEMGR.TVR the manager does nothing and says so.
  Outcome noResources = Start("kademgr list");
  EXPECT_EQ(noResources.code, 1);
  EXPECT_NE(noResources.err.find("KADEMGR.TVR not Found"), std::string::npos) << noResources.err;
  EXPECT_FALSE(test::Exists(dir_.File("KADE.CFG")));
  EXPECT_FALSE(test::Exists(dir_.File("KADELST.TXT")));

  Door();
  EXPECT_EQ(Start("kademgr import now").code, 2);
  EXPECT_EQ(Start("kademgr list DBF001").code, 2);
  EXPECT_EQ(Start("kadeext door").code, 2);
  EXPECT_EQ(Start("kadeext xarvo A.DBF B.DBF").code, 2);

  Outcome missing = Start("kadeext door DBF009.DBF");
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "kadeext: DBF009.DBF: no such file\n");
  // A path in UTF-8 is shown as the host spells it.
  Outcome missingUtf8 = Start("kadeext door caf\xC3\xA9/DBF009.DBF");
  EXPECT_EQ(missingUtf8.err, "kadeext: caf\xC3\xA9/DBF009.DBF: no such file\n");

  // A name that does not end in .DBF: the engine would open another file, so it is refused.
  test::WriteFile(dir_.File("DBF009.BAK"), "a copy");
  Outcome bak = Start("kadeext door DBF009.BAK");
  EXPECT_EQ(bak.code, 1);
  EXPECT_EQ(bak.err, "kadeext: DBF009.BAK: not a table file (the name of a table ends in .DBF)\n");
  EXPECT_FALSE(test::Exists(dir_.File("DBF009.CVT")));

  test::WriteFile(dir_.File("DBF003.DBF"), "no table");
  Outcome notTable = Start("kadeext door DBF003.DBF");
  EXPECT_EQ(notTable.code, 1);
  EXPECT_NE(notTable.err.find("kadeext: cannot extract DBF003.DBF into DBF003.CVT: run-time error 1001"),
            std::string::npos)
      << notTable.err;
  EXPECT_FALSE(test::Exists(dir_.File("DBF003.CVT")));

  // A listing that meets a broken table leaves the old list file.
  test::WriteFile(dir_.File("KADELST.TXT"), "old");
  Outcome list = Start("kademgr list");
  EXPECT_EQ(list.code, 1);
  EXPECT_NE(list.err.find("listing failed at DBF003.DBF: run-time error 1001"), std::string::npos) << list.err;
  EXPECT_EQ(test::ReadFile(dir_.File("KADELST.TXT")), "old");

  // A Xarvo table without the numeric fields: a field error.
  test::WriteFile(dir_.File("DBF004.TXT"), "A\r\nB\r\n1\r\n@\r\n");
  ASSERT_EQ(Start("kademgr import").code, 0);
  Outcome xarvo = Start("kadeext xarvo DBF004.DBF");
  EXPECT_EQ(xarvo.code, 1);
  EXPECT_NE(xarvo.err.find("run-time error 1003"), std::string::npos) << xarvo.err;

  // A table without its memo file says which file is missing.
  fs::copy_file(dir_.File("DBF004.DBF"), dir_.File("DBF006.DBF"));
  Outcome noMemo = Start("kadeext door DBF006.DBF");
  EXPECT_EQ(noMemo.code, 1);
  EXPECT_NE(noMemo.err.find("run-time error 2 (File not found); its memo file DBF006.DBT is missing"),
            std::string::npos)
      << noMemo.err;

  // An unwritable folder for the output.
  if (geteuid() != 0) {
    fs::create_directories(dir_.File("ro"));
    fs::permissions(dir_.File("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    Outcome ro = Start("kadeext door ../DBF004.DBF", dir_.File("ro"));
    EXPECT_EQ(ro.code, 1);
    EXPECT_NE(ro.err.find("kadeext: cannot extract"), std::string::npos) << ro.err;
  }
}

// A real kill of `kademgr import` half-way through a large text: the old table is still
// there byte for byte, the leftover built aside is seen by nobody, and the next import
// builds over it and clears it away.
TEST_F(BatchCommandTest, ImportKilledHalfWayLeavesTheOldTable) {
  Door();
  test::WriteFile(dir_.File("DBF001.TXT"), "@KADETYPE=MEMO\r\nOLD\r\nOld table\r\n1.00\r\nOld line\r\n@\r\n");
  ASSERT_EQ(Start("kademgr import").code, 0);
  const std::string oldTable = test::ReadFile(dir_.File("DBF001.DBF"));
  const std::string oldMemo = test::ReadFile(dir_.File("DBF001.DBT"));

  std::string big = "@KADETYPE=MEMO\r\n";
  for (int i = 0; i < 20000; ++i)
    big +=
        "NEW\r\nNew table\r\n2.00\r\nLine one\r\nLine two\r\nLine three\r\n@STORAGE=" + std::to_string(i) + "\r\n@\r\n";
  test::WriteFile(dir_.File("DBF001.TXT"), big);

  const std::string program = test::BinDir() + "/kademgr", aside = dir_.File("~DBF001.DBF");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir_.path().c_str()) == 0) execl(program.c_str(), "kademgr", "import", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Kill as soon as the new table is being built aside (waiting at most a minute).
  int status = 0;
  bool finished = false;
  struct stat st {};
  for (int tries = 0; tries < 60000; ++tries) {
    if (waitpid(child, &status, WNOHANG) == child) {
      finished = true;
      break;
    }
    if (stat(aside.c_str(), &st) == 0 && st.st_size > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!finished) {
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
  }
  if (WIFEXITED(status)) GTEST_SKIP() << "the import ended before it could be killed";
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBF")), oldTable);
  EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBT")), oldMemo);
  EXPECT_TRUE(test::Exists(aside));  // the half-built table, under a name nobody looks for

  Outcome list = Start("kademgr list -v");
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out, "KADELST.TXT written: 1 article table listed\n");
  EXPECT_NE(test::ReadFile(dir_.File("KADELST.TXT")).find("Old line"), std::string::npos);

  test::WriteFile(dir_.File("DBF001.TXT"), "@KADETYPE=MEMO\r\nNEW\r\nNew table\r\n2.00\r\nNew line\r\n@\r\n");
  ASSERT_EQ(Start("kademgr import").code, 0);
  EXPECT_FALSE(test::Exists(aside));
  EXPECT_FALSE(test::Exists(dir_.File("~DBF001.DBT")));
  ASSERT_EQ(Start("kademgr list").code, 0);
  EXPECT_NE(test::ReadFile(dir_.File("KADELST.TXT")).find("New line"), std::string::npos);
}

// A dry run tells per text what the import would do and what it would not store as
// written, exits as the import would, and changes nothing in the folder.
TEST_F(BatchCommandTest, ImportDryRunTellsWhatTheImportWouldDoAndChangesNothing) {
  Door();
  test::WriteFile(dir_.File("DBF001.TXT"), "@KADETYPE=MEMO\r\nA\r\nGroup\r\n1.00\r\nOne\r\n@\r\n");
  ASSERT_EQ(Start("kademgr import").code, 0);
  struct Case {
    std::string text;  // the new DBF001.TXT
    int code;
    std::string out;
  } cases[] = {
      {"@KADETYPE=MEMO\r\nA\r\nGroup\r\n1.00\r\nOne\r\n@\r\nB\r\nOther\r\n2.00\r\nTwo\r\n@\r\n", 0,
       "would import DBF001.TXT into DBF001.DBF: 1 record now, 2 records after\n"
       "1 import text would be imported (dry run: nothing was changed)\n"},
      {"@KADETYPE=MEMO\r\nA\r\nGroup\r\n1.00\r\nOne\r\n@\r\nB\r\nOther\r\n2.00\r\n", 3,
       "DBF001.TXT:7: the record from here to the end of the text has no end line (@) and was not stored\n"
       "would import DBF001.TXT into DBF001.DBF: 1 record now, 1 record after\n"
       "1 import text would be imported (dry run: nothing was changed)\n"},
  };
  for (const Case& c : cases) {
    test::WriteFile(dir_.File("DBF001.TXT"), c.text);
    const std::string before = test::FolderSnapshot(dir_.path());
    Outcome run = Start("kademgr import --dry-run");
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(test::FolderSnapshot(dir_.path()), before) << "a dry run changes nothing";
  }

  // A DBF002.DBF that is no table has no record count to tell.
  test::WriteFile(dir_.File("DBF002.TXT"), "@KADETYPE=MEMO\r\nA\r\nGroup\r\n1.00\r\nOne\r\n@\r\n");
  test::WriteFile(dir_.File("DBF002.DBF"), "not a table, though longer than a header's start");
  const Outcome notTable = Start("kademgr import --dry-run");
  EXPECT_NE(notTable.out.find("would import DBF002.TXT into DBF002.DBF: a new table, 1 record after\n"),
            std::string::npos)
      << notTable.out;

  // Without KADE.CFG the dry run creates none; a wrong word is wrong usage.
  fs::remove(dir_.File("KADE.CFG"));
  const std::string before = test::FolderSnapshot(dir_.path());
  EXPECT_EQ(Start("kademgr import --dry-run").code, 3);
  EXPECT_EQ(test::FolderSnapshot(dir_.path()), before);
  EXPECT_EQ(Start("kademgr import --dryrun").code, 2);
}

}  // namespace
}  // namespace kade
