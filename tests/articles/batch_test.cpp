// The batch commands as the sysop's scripts run them: kademgr import and list, kadeext door
// and xarvo; what they print, their exit codes, the files they leave.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace kade {
namespace {

namespace fs = std::filesystem;

// Runs the built programs through the shell in a temporary folder and checks exit code, both
// output streams and the files left behind. A test puts its input files in the folder, calls
// Start, which returns the result as an Outcome, and then reads the folder. The steps inside a
// test build on one another: tables imported early are listed or extracted later, and a broken
// table stays in place for the listing to meet. Their order therefore matters.
struct Outcome {
  int code = -1;
  std::string out, err;
};

class BatchCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"kademgr", "kadeext"})
      if (!test::Exists(test::BinDir() + "/" + program)) GTEST_SKIP() << program << " is not built";
    // A skip raised in SetUp keeps the test body from running, so an incomplete build shows as
    // skipped, not failed.
    if (!test::Exists(test::BinDir() + "/KADEMGR.TVR")) GTEST_SKIP() << "KADEMGR.TVR is not built";
  }

  // Runs the program with the words in `dir` (default: the test's folder).
  Outcome Start(const std::string& words, const std::string& dir = "") {
    std::string where = dir.empty() ? dir_.path() : dir;
    std::size_t space = words.find(' ');
    std::string program = words.substr(0, space);
    // The rest keeps its leading space and goes to the shell unquoted, which splits it: "kadeext
    // door" becomes the quoted program path followed by " door".
    std::string rest = space == std::string::npos ? "" : words.substr(space);
    // Both streams are redirected into the test's own folder even when `dir` is another one, so
    // output is still captured when `dir` cannot be written.
    std::string cmd = "cd '" + where + "' && '" + test::BinDir() + "/" + program + "'" + rest + " >'" +
                      dir_.File(".out") + "' 2>'" + dir_.File(".err") + "'";
    int status = std::system(cmd.c_str());
    Outcome run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = test::ReadFile(dir_.File(".out"));
    run.err = test::ReadFile(dir_.File(".err"));
    // Removed after reading, so that the folder holds no capture files when the next command runs.
    fs::remove(dir_.File(".out"));
    fs::remove(dir_.File(".err"));
    return run;
  }
  // Separate from SetUp because one test first needs the folder without this file. copy_file
  // throws if the target exists, so call it once per test.
  void Door() { fs::copy_file(test::BinDir() + "/KADEMGR.TVR", dir_.File("KADEMGR.TVR")); }

  test::TempDir dir_;
};

TEST_F(BatchCommandTest, ImportListAndExtractInTheDoorFolder) {
  Door();
  test::WriteFile(dir_.File("DBF001.TXT"), "@NO_TAX\r\n@KADETYPE=MEMO\r\nA\r\nGroup\r\n1.00\r\nOne\r\n@\r\n");
  // Two records, each closed by "@": B, and C with an empty group line and the price "3".
  test::WriteFile(dir_.File("DBF002.TXT"), "@KADETYPE=PICKLIST\r\nB\r\nOther\r\n2.00\r\nTwo\r\n@\r\nC\r\n\r\n3\r\nX\r\n@\r\n");

  Outcome import = Start("kademgr import");
  EXPECT_EQ(import.code, 0) << import.err;
  EXPECT_EQ(import.out, "2 import texts imported\n");
  EXPECT_NE(import.err.find("imported DBF001.TXT into DBF001.DBF: 1 record\n"), std::string::npos) << import.err;
  EXPECT_NE(import.err.find("imported DBF002.TXT into DBF002.DBF: 2 records\n"), std::string::npos);
  EXPECT_TRUE(test::Exists(dir_.File("KADE.CFG")));  // the manager's start-up creates it

  Outcome list = Start("kademgr list");
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out, "KADELST.TXT written: 2 article tables listed\n");
  std::string lst = test::ReadFile(dir_.File("KADELST.TXT"));
  EXPECT_NE(lst.find("Group\r\n\xC4\xC4\xC4\xC4\xC4\r\n"), std::string::npos);
  // "Two" and 53 blanks fill 56 columns; two blanks and the price, right-aligned in 12, bring the
  // line to 70.
  EXPECT_NE(lst.find("Two" + std::string(53, ' ') + "  " + std::string(8, ' ') + "2.00\r\n"), std::string::npos);

  fs::create_directories(dir_.File("out"));
  // Run from a subfolder to show that the .CVT lands in the working folder, not beside the table.
  Outcome door = Start("kadeext door ../DBF002.DBF", dir_.File("out"));
  EXPECT_EQ(door.code, 0) << door.err;
  EXPECT_EQ(door.out, "Created File: " + dir_.File("out/DBF002.CVT") + " (2 records)\n");
  // The type comes back with two trailing blanks that the import text did not have.
  EXPECT_NE(test::ReadFile(dir_.File("out/DBF002.CVT")).find("@KADETYPE=PICKLIST  \r\nB"), std::string::npos);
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
  // Neither table exists, so code 2 instead of 1 shows that wrong usage is reported ahead of a
  // missing file.
  EXPECT_EQ(Start("kadeext xarvo A.DBF B.DBF").code, 2);

  Outcome missing = Start("kadeext door DBF009.DBF");
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "kadeext: DBF009.DBF: no such file\n");

  test::WriteFile(dir_.File("DBF003.DBF"), "no table");
  Outcome notTable = Start("kadeext door DBF003.DBF");
  EXPECT_EQ(notTable.code, 1);
  EXPECT_NE(notTable.err.find("kadeext: cannot extract DBF003.DBF: run-time error 1001"), std::string::npos)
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
  // Must succeed, or the extractions below would fail for want of DBF004.DBF and not for the
  // reason under test.
  ASSERT_EQ(Start("kademgr import").code, 0);
  Outcome xarvo = Start("kadeext xarvo DBF004.DBF");
  EXPECT_EQ(xarvo.code, 1);
  EXPECT_NE(xarvo.err.find("run-time error 1003"), std::string::npos) << xarvo.err;

  // An unwritable folder for the output.
  if (geteuid() != 0) {
    fs::create_directories(dir_.File("ro"));
    // Without write permission the shell can still enter the folder, but a user other than root
    // can create nothing in it.
    fs::permissions(dir_.File("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    Outcome ro = Start("kadeext door ../DBF004.DBF", dir_.File("ro"));
    EXPECT_EQ(ro.code, 1);
    EXPECT_NE(ro.err.find("kadeext: cannot extract"), std::string::npos) << ro.err;
  }
}

}  // namespace
}  // namespace kade
