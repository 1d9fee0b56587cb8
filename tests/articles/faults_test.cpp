// The batch jobs under real faults, on real files and processes: two imports at once, links
// planted where a table is built, a kill between the two renames of a table's move.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "articles/import.h"
#include "batch/batchjob.h"
#include "tests/support/test_support.h"
#include "tools/article_folder.h"

namespace kade {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An import text of `records` MEMO records, each with `line` as its description.
std::string ImportText(int records, const std::string& line) {
  std::string text = "@KADETYPE=MEMO\r\n";
  for (int i = 0; i < records; ++i) text += "A\r\nGroup\r\n1.00\r\n" + line + "\r\n@\r\n";
  return text;
}

// The record count in a table's header.
uint32_t RecordCount(const std::string& table) {
  std::string bytes = test::ReadFile(table);
  if (bytes.size() < 8) return 0;
  uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<uint8_t>(bytes[4 + static_cast<size_t>(i)]);
  return n;
}

class FaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"kademgr", "KADEMGR.TVR"})
      if (!test::Exists(test::BinDir() + "/" + program)) GTEST_SKIP() << program << " is not built";
    fs::copy_file(test::BinDir() + "/KADEMGR.TVR", File("KADEMGR.TVR"));
    test::WriteDoorConfig(dir_.path());
  }
  std::string File(const std::string& name) const { return dir_.File(name); }
  test::ProgramRun Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return test::RunBuiltProgram(dir_.path(), "kademgr", args, env);
  }
  // The names in the folder that begin with '~' (aside files, the import lock).
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      if (e.path().filename().string()[0] == '~') names.push_back(e.path().filename().string());
    return names;
  }
  // Waits (at most 60 s) until `path` exists or the program has ended.
  static bool WaitFor(const std::string& path, test::RunningProgram& program) {
    for (auto end = Clock::now() + std::chrono::seconds(60); Clock::now() < end;) {
      if (fs::exists(fs::symlink_status(path))) return true;
      if (!program.Running()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  test::TempDir dir_;
};

// The refusal names the folder as the host spells it: the sentence is CP437, as every
// sentence of a job is, and the batch command shows it as UTF-8 again.
TEST_F(FaultsTest, TheRefusalOfASecondImportNamesAFolderWithAccentsAsTheHostSpellsIt) {
  const std::string folder = File("T\xC3\xBCr");  // "Tür" in UTF-8
  fs::create_directory(folder);
  fs::copy_file(File("KADEMGR.TVR"), folder + "/KADEMGR.TVR");
  fs::copy_file(std::string(KADE_SOURCE_DIR) + "/demo/door/KADE.CFG", folder + "/KADE.CFG");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t other = fork();
  if (other == 0) {  // another import that holds the folder
    if (chdir(folder.c_str()) != 0) _exit(1);
    ImportLock lock(ImportLock::Use::kImport);
    char b = 1;
    if (write(ready[1], &b, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char b = 0;
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  test::ProgramRun second = test::RunBuiltProgram(folder, "kademgr", {"import"});
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  EXPECT_EQ(second.code, 1);
  EXPECT_NE(second.err.find("another import runs in this folder (" + folder + "); nothing was changed"),
            std::string::npos)
      << second.err;
}

// A cron import and a sysop's import of one folder, started half a second apart: the
// second is refused at once, the first completes, nothing is left aside.
TEST_F(FaultsTest, TheSecondOfTwoImportsIsRefusedAndTheFirstCompletes) {
  test::WriteFile(File("DBF001.TXT"), ImportText(300, "First"));  // paced: about three seconds
  const auto started = Clock::now();
  test::RunningProgram first(dir_.path(), "kademgr", {"import", "-v"});
  ASSERT_TRUE(WaitFor(File("~DBF001.DBF"), first)) << "the first import never began to build";
  std::this_thread::sleep_until(started + std::chrono::milliseconds(500));
  ASSERT_TRUE(first.Running()) << "the first import ended before the second began";

  test::ProgramRun second = Run({"import"});
  EXPECT_EQ(second.code, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_NE(second.err.find("kademgr: another import runs in this folder"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("nothing was changed"), std::string::npos) << second.err;
  EXPECT_TRUE(first.Running()) << "the refusal came at once, while the first still runs";

  test::ProgramRun done = first.Wait();
  EXPECT_EQ(done.code, 0) << done.err;
  EXPECT_EQ(done.out, "1 import text imported\n");
  EXPECT_NE(done.err.find("imported DBF001.TXT into DBF001.DBF: 300 records"), std::string::npos) << done.err;
  EXPECT_EQ(RecordCount(File("DBF001.DBF")), 300u);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});

  // The lock is free again: a third import runs.
  test::WriteFile(File("DBF001.TXT"), ImportText(2, "Third"));
  EXPECT_EQ(Run({"import"}).code, 0);
  EXPECT_EQ(RecordCount(File("DBF001.DBF")), 2u);
}

// Links planted at both aside names of a table: the import writes through neither, moves
// neither into place, and says why.
TEST_F(FaultsTest, LinksAtBothAsideNamesAreRefused) {
  test::WriteFile(File("DBF001.TXT"), ImportText(1, "Old"));
  ASSERT_EQ(Run({"import"}).code, 0);
  const std::string oldTable = test::ReadFile(File("DBF001.DBF")), oldMemo = test::ReadFile(File("DBF001.DBT"));
  test::TempDir outside;
  test::WriteFile(outside.File("table"), "the sysop's own table");
  fs::create_symlink(outside.File("table"), File("~DBF001.DBF"));
  fs::create_symlink(outside.File("memo"), File("~DBF001.DBT"));  // points nowhere yet
  test::WriteFile(File("DBF001.TXT"), ImportText(1, "New"));

  test::ProgramRun run = Run({"import"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("kademgr: ~DBF001.DBF is a symbolic link"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("DBF001 was left as it was"), std::string::npos) << run.err;
  EXPECT_EQ(test::ReadFile(outside.File("table")), "the sysop's own table");
  EXPECT_FALSE(fs::exists(outside.File("memo")));
  for (const char* name : {"DBF001.DBF", "DBF001.DBT"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File(name)))) << name;
  EXPECT_EQ(test::ReadFile(File("DBF001.DBF")), oldTable);
  EXPECT_EQ(test::ReadFile(File("DBF001.DBT")), oldMemo);

  // A link at the lock file's name: the import is refused with the name to remove.
  fs::remove(File("~DBF001.DBF"));
  fs::remove(File("~DBF001.DBT"));
  fs::create_symlink(outside.File("table"), File("~KADEIMP.LOCK"));
  run = Run({"import"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("kademgr: the folder's import lock cannot be taken: ~KADEIMP.LOCK is a symbolic link"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("remove ~KADEIMP.LOCK and import again; nothing was changed"), std::string::npos) << run.err;
  EXPECT_EQ(test::ReadFile(outside.File("table")), "the sysop's own table");
  EXPECT_EQ(test::ReadFile(File("DBF001.DBF")), oldTable);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{"~KADEIMP.LOCK"});
}

// A real kill at each rename of a table's move into place, then a listing: it finishes the
// move and lists the new table, or, where the move cannot be finished, refuses naming it.
TEST_F(FaultsTest, AKillBetweenTheRenamesIsMendedByTheNextList) {
  if (!test::Exists(KADE_STOP_AT_RENAME)) GTEST_SKIP() << "the rename stopper is not built";
  // The stopper is loaded before a sanitizer's run time; that is fine for this use.
  const std::vector<std::string> stopper = {"LD_PRELOAD=" KADE_STOP_AT_RENAME, "ASAN_OPTIONS=verify_asan_link_order=0"};
  struct Stop {
    const char* rename;  // killed just before renaming this file
    bool memoMoved;
  };
  for (const Stop& stop : {Stop{"~DBF001.DBT", false}, Stop{"~DBF001.NEW", true}}) {
    SCOPED_TRACE(stop.rename);
    for (const char* f : {"DBF001.DBF", "DBF001.DBT", "KADELST.TXT", "~DBF001.NEW", "~DBF001.DBT"}) fs::remove(File(f));
    test::WriteFile(File("DBF001.TXT"), ImportText(1, "Old line"));
    ASSERT_EQ(Run({"import"}).code, 0);
    const std::string oldTable = test::ReadFile(File("DBF001.DBF")), oldMemo = test::ReadFile(File("DBF001.DBT"));
    test::WriteFile(File("DBF001.TXT"), ImportText(2, "New line"));

    std::vector<std::string> env = stopper;
    env.push_back("KADE_TEST_STOP_AT_RENAME=" + std::string(stop.rename));
    test::RunningProgram killed(dir_.path(), "kademgr", {"import"}, env);
    killed.Wait();
    ASSERT_EQ(killed.EndSignal(), SIGKILL);
    ASSERT_TRUE(test::Exists(File("~DBF001.NEW")));
    const std::string newTable = test::ReadFile(File("~DBF001.NEW"));
    EXPECT_EQ(test::ReadFile(File("DBF001.DBF")), oldTable);
    EXPECT_EQ(test::ReadFile(File("DBF001.DBT")) == oldMemo, !stop.memoMoved);
    fs::remove(File("DBF001.TXT"));  // the list alone must mend it

    test::ProgramRun list = Run({"list"});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.err.find("finished moving the new DBF001 into place"), std::string::npos) << list.err;
    EXPECT_EQ(test::ReadFile(File("DBF001.DBF")), newTable);
    EXPECT_EQ(RecordCount(File("DBF001.DBF")), 2u);
    std::string listed = test::ReadFile(File("KADELST.TXT"));
    EXPECT_NE(listed.find("New line"), std::string::npos);
    EXPECT_EQ(listed.find("Old line"), std::string::npos);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }

  // A move that cannot be finished (the new memo file is gone): the listing names the table.
  test::WriteFile(File("DBF001.TXT"), ImportText(1, "Newer line"));
  test::RunningProgram killed(dir_.path(), "kademgr", {"import"},
                              {stopper[0], stopper[1], "KADE_TEST_STOP_AT_RENAME=~DBF001.NEW"});
  killed.Wait();
  ASSERT_EQ(killed.EndSignal(), SIGKILL);
  fs::remove(File("DBF001.DBT"));
  const std::string listBefore = test::ReadFile(File("KADELST.TXT"));
  test::ProgramRun list = Run({"list"});
  EXPECT_EQ(list.code, 1);
  EXPECT_NE(list.err.find("an import of DBF001 was stopped while it moved the new table into place"), std::string::npos)
      << list.err;
  EXPECT_NE(list.err.find("import DBF001 again"), std::string::npos) << list.err;
  EXPECT_EQ(test::ReadFile(File("KADELST.TXT")), listBefore);
  // Importing it again mends it.
  EXPECT_EQ(Run({"import"}).code, 0);
  EXPECT_EQ(Run({"list"}).code, 0);
  EXPECT_NE(test::ReadFile(File("KADELST.TXT")).find("Newer line"), std::string::npos);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// An extraction of a table whose import was killed after the memo file's rename reads the
// old table with the new memo file unless the move is finished first: kadeext finishes it
// and extracts the new table, or, where it cannot, refuses naming the table and writes
// no .CVT.
TEST_F(FaultsTest, AnExtractionAfterAKillBetweenTheRenamesReadsAWholeTable) {
  if (!test::Exists(KADE_STOP_AT_RENAME)) GTEST_SKIP() << "the rename stopper is not built";
  if (!test::Exists(test::BinDir() + "/kadeext")) GTEST_SKIP() << "kadeext is not built";
  const std::vector<std::string> stopper = {"LD_PRELOAD=" KADE_STOP_AT_RENAME, "ASAN_OPTIONS=verify_asan_link_order=0",
                                            "KADE_TEST_STOP_AT_RENAME=~DBF001.NEW"};
  auto killAfterTheMemoMoved = [&](int records, const std::string& line) {
    test::WriteFile(File("DBF001.TXT"), ImportText(records, line));
    test::RunningProgram killed(dir_.path(), "kademgr", {"import"}, stopper);
    killed.Wait();
    return killed.EndSignal();
  };
  test::WriteFile(File("DBF001.TXT"), ImportText(1, "Old line"));
  ASSERT_EQ(Run({"import"}).code, 0);
  ASSERT_EQ(killAfterTheMemoMoved(2, "New line"), SIGKILL);
  const std::string newTable = test::ReadFile(File("~DBF001.NEW"));

  test::ProgramRun extract = test::RunBuiltProgram(dir_.path(), "kadeext", {"door", "DBF001.DBF"});
  EXPECT_EQ(extract.code, 0) << extract.err;
  EXPECT_NE(extract.err.find("finished moving the new DBF001 into place"), std::string::npos) << extract.err;
  EXPECT_EQ(test::ReadFile(File("DBF001.DBF")), newTable);
  const std::string text = test::ReadFile(File("DBF001.CVT"));
  EXPECT_NE(text.find("New line\r\n@\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Old line"), std::string::npos) << text;
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});

  // The new memo file gone: no table can be read whole.
  fs::remove(File("DBF001.CVT"));
  ASSERT_EQ(killAfterTheMemoMoved(1, "Newer line"), SIGKILL);
  fs::remove(File("DBF001.DBT"));
  extract = test::RunBuiltProgram(dir_.path(), "kadeext", {"door", "DBF001.DBF"});
  EXPECT_EQ(extract.code, 1);
  EXPECT_NE(extract.err.find("an import of DBF001 was stopped while it moved the new table into place"),
            std::string::npos)
      << extract.err;
  EXPECT_NE(extract.err.find("import DBF001 again"), std::string::npos) << extract.err;
  EXPECT_FALSE(test::Exists(File("DBF001.CVT")));
  EXPECT_TRUE(test::Exists(File("~DBF001.NEW"))) << "a refused extraction removes nothing";
}

// While an import runs, a listing never finishes a move itself: the pending move is the
// running import's own, which it completes in a moment; one that stays is refused by name.
TEST_F(FaultsTest, AListingLeavesTheMovesOfARunningImportAlone) {
  test::WriteFile(File("DBF002.TXT"), ImportText(1, "Other"));
  ASSERT_EQ(Run({"import"}).code, 0);
  fs::remove(File("DBF002.TXT"));
  const std::string table = test::ReadFile(File("DBF002.DBF")), memo = test::ReadFile(File("DBF002.DBT"));
  test::WriteFile(File("DBF001.TXT"), ImportText(1000, "Slow"));  // paced: ten seconds
  test::RunningProgram import(dir_.path(), "kademgr", {"import"});
  ASSERT_TRUE(WaitFor(File("~DBF001.DBF"), import)) << "the import never began to build";
  test::WriteFile(File("~DBF002.NEW"), "a move that looks pending");
  test::WriteFile(File("~DBF002.DBT"), "its memo file");

  test::ProgramRun list = Run({"list"});
  ASSERT_TRUE(import.Running()) << "the import ended before the listing could meet it";
  EXPECT_EQ(list.code, 1);
  EXPECT_NE(list.err.find("kademgr: DBF002 is being replaced by an import that runs in this folder"), std::string::npos)
      << list.err;
  EXPECT_EQ(test::ReadFile(File("DBF002.DBF")), table);
  EXPECT_EQ(test::ReadFile(File("DBF002.DBT")), memo);
  EXPECT_EQ(test::ReadFile(File("~DBF002.NEW")), "a move that looks pending");
  EXPECT_FALSE(test::Exists(File("KADELST.TXT")));
}

// SIGTERM or SIGHUP, as cron or a service manager sends them, or SIGINT (Ctrl-C), during a
// paced import: the import ends at the next record with its files safe, but not as a
// success, and the same sentence names each.
TEST_F(FaultsTest, ASignalDuringAPacedImportEndsItWithExitCode1AndTheOldTable) {
  test::WriteFile(File("DBF001.TXT"), ImportText(1, "Old"));
  ASSERT_EQ(Run({"import"}).code, 0);
  const std::string oldTable = test::ReadFile(File("DBF001.DBF")), oldMemo = test::ReadFile(File("DBF001.DBT"));
  test::WriteFile(File("DBF001.TXT"), ImportText(3000, "New"));  // paced: half a minute
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    test::RunningProgram import(dir_.path(), "kademgr", {"import"});
    ASSERT_TRUE(WaitFor(File("~DBF001.DBF"), import)) << "the import never began to build";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // some records into the build
    import.Signal(sig);
    test::ProgramRun run = import.Wait();
    EXPECT_EQ(import.EndSignal(), 0) << "it ends in order, not by the signal";
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string name = SignalName(sig);
    EXPECT_NE(run.err.find("kademgr: stopped by " + name + "; DBF001 was left as it was\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(test::ReadFile(File("DBF001.DBF")), oldTable);
    EXPECT_EQ(test::ReadFile(File("DBF001.DBT")), oldMemo);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

// A link at an input name is followed only when it leads to a file of the link's owner or
// is the user's own: root's listing does not copy, through another user's link, a file
// that user could not read.
TEST_F(FaultsTest, ALinkAnotherUserPlantedAtAnInputNameIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "links of another user need root";
  test::WriteFile(File("DBF001.TXT"), ImportText(1, "Article"));
  ASSERT_EQ(Run({"import"}).code, 0);
  test::TempDir elsewhere;
  struct Case {
    const char* what;
    uid_t linkOwner, targetOwner;
    bool followed;
  } cases[] = {
      {"another user's link to root's file", 4321, 0, false},
      {"another user's link to that user's file", 4321, 4321, true},
      {"root's own link to another user's file", 0, 4321, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = elsewhere.File("secret.txt");
    test::WriteFile(target, "SECRET LINE\r\n");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(chown(target.c_str(), c.targetOwner, c.targetOwner), 0);
    fs::remove(File("LOGO_LST.TXT"));
    fs::remove(File("KADELST.TXT"));
    fs::create_symlink(target, File("LOGO_LST.TXT"));
    ASSERT_EQ(lchown(File("LOGO_LST.TXT").c_str(), c.linkOwner, c.linkOwner), 0);
    test::ProgramRun list = Run({"list"});
    if (c.followed) {
      EXPECT_EQ(list.code, 0) << list.err;
      EXPECT_NE(test::ReadFile(File("KADELST.TXT")).find("SECRET LINE"), std::string::npos);
    } else {
      EXPECT_EQ(list.code, 1);
      EXPECT_NE(list.err.find("LOGO_LST.TXT is a symbolic link that another user made to a file not theirs"),
                std::string::npos)
          << list.err;
      EXPECT_FALSE(test::Exists(File("KADELST.TXT")));
    }
  }
}

// How a run under a file-size limit or with a broken standard output ended.
struct LimitedRun {
  int code = -1, signal = 0;
  std::string err;
};

// Runs a built program in `dir` as a shell's `ulimit -f` would leave it (a limit of
// `fileBytes`, SIGXFSZ at its default), with stdout on `out`: "file", "/dev/full", or
// "closed pipe" (a pipe whose reading end is closed before the program starts).
LimitedRun RunLimited(const std::string& dir, const std::string& program, const std::vector<std::string>& args,
                      rlim_t fileBytes, const std::string& out) {
  test::TempDir streams;
  const std::string errName = streams.File("err"), outName = streams.File("out"), path = test::BinDir() + "/" + program;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  if (out == "closed pipe") {
    EXPECT_EQ(pipe(pipeFds), 0);
    close(pipeFds[0]);
  }
  pid_t child = fork();
  if (child == 0) {
    int outFd = out == "closed pipe" ? pipeFds[1]
                : out == "/dev/full" ? open("/dev/full", O_WRONLY)
                                     : open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int errFd = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (outFd < 0 || errFd < 0 || in < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 ||
        chdir(dir.c_str()) != 0)
      _exit(127);
    signal(SIGXFSZ, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    rlimit limit{fileBytes, fileBytes};
    if (fileBytes != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  int status = 0;
  waitpid(child, &status, 0);
  LimitedRun run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.err = test::ReadFile(errName);
  return run;
}

// A file-size limit (ulimit -f) and a standard output that cannot be written are write
// failures like a full disk: a sentence, exit code 1, every file as it was and nothing left.
TEST_F(FaultsTest, AFileSizeLimitAndAClosedOutputAreWriteFailures) {
  if (!test::Exists(test::BinDir() + "/kadeext")) GTEST_SKIP() << "kadeext is not built";
  test::WriteFile(File("DBF001.TXT"), ImportText(200, std::string(60, 'x')));
  ASSERT_EQ(Run({"import"}).code, 0);
  ASSERT_EQ(Run({"list"}).code, 0);
  auto snapshot = [&] {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      files.push_back(e.path().filename().string() + "=" + test::ReadFile(e.path().string()));
    std::sort(files.begin(), files.end());
    return files;
  };
  struct Case {
    std::vector<std::string> args;
    const char* program;
    rlim_t limit;
    const char* out;
    const char* named;  // in the sentence
  } cases[] = {
      {{"list"}, "kademgr", 8192, "file", "KADELST.TXT"},
      {{"import"}, "kademgr", 8192, "file", "DBF001"},
      {{"door", "DBF001.DBF"}, "kadeext", 2048, "file", "DBF001"},
      {{"list", "-v"}, "kademgr", RLIM_INFINITY, "/dev/full", "standard output"},
      {{"import", "-v"}, "kademgr", RLIM_INFINITY, "closed pipe", "standard output"},
      {{"door", "-v", "DBF001.DBF"}, "kadeext", RLIM_INFINITY, "/dev/full", "standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args[0] + " " + c.out);
    const auto before = snapshot();
    LimitedRun run = RunLimited(dir_.path(), c.program, c.args, c.limit, c.out);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    if (c.limit != RLIM_INFINITY) {
      EXPECT_EQ(snapshot(), before);
    }
    for (const auto& e : fs::directory_iterator(dir_.path()))
      EXPECT_EQ(e.path().filename().string().find('~'), std::string::npos) << e.path();
    fs::remove(File("DBF001.CVT"));
  }
}

// Outputs of many buffers are written behind the job: a file-size limit met there is the
// job's failure all the same, with its sentence, exit code 1 and nothing left.
TEST_F(FaultsTest, AWriteFailingBehindTheJobIsItsFailure) {
  if (!test::Exists(test::BinDir() + "/kadeext")) GTEST_SKIP() << "kadeext is not built";
  {
    const fs::path previous = fs::current_path();
    fs::current_path(dir_.path());
    MakeArticleTables(4000);  // a listing and an extraction of about 1.6 MB
    fs::current_path(previous);
  }
  const std::string before = test::FolderSnapshot(dir_.path());
  struct Case {
    std::vector<std::string> args;
    const char* program;
    const char* named;
  } cases[] = {
      {{"list"}, "kademgr", "KADELST.TXT"},
      {{"door", "DBF001.DBF"}, "kadeext", "DBF001"},
      {{"xarvo", "XARVO.DBF"}, "kadeext", "XARVO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args[0]);
    LimitedRun run = RunLimited(dir_.path(), c.program, c.args, 700 * 1024, "file");
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(test::FolderSnapshot(dir_.path()), before);
  }
}

// The runner's stop sentence, for every batch command: its own text of what it left.
TEST(BatchStop, ASignalHaltIsAFailureWithASentence) {
  testing::internal::CaptureStderr();
  int code = RunBatchJob(
      "kadeext", []() -> int { throw SignalHalt(SIGHUP); }, [](const RunError&) { return std::string("failed"); },
      [] { return std::string("DBF001.CVT was left as it was"); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "kadeext: stopped by SIGHUP; DBF001.CVT was left as it was\n");
  // Other halts pass on.
  EXPECT_THROW(RunBatchJob(
                   "kademgr", []() -> int { Halt(0); }, [](const RunError&) { return std::string(); }),
               RunError);
}

// A door folder whose path is longer than the host can open files under: the programs say
// so, rather than that KADEMGR.TVR or a table is missing.
TEST_F(FaultsTest, AWorkingFolderWithATooLongPathIsNamedAsSuch) {
  const std::string err = File("err"), bin = test::BinDir();
  for (const char* program : {"kademgr", "kadeext"}) {
    SCOPED_TRACE(program);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Down, one folder at a time, past the longest path the host handles.
      const std::string step(200, 'd');
      if (chdir(dir_.path().c_str()) != 0) _exit(126);
      for (int depth = 0; depth < 25; ++depth)
        if ((mkdir(step.c_str(), 0755) != 0 && errno != EEXIST) || chdir(step.c_str()) != 0) _exit(126);
      int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
      std::string path = bin + "/" + program;
      if (std::string(program) == "kademgr") execl(path.c_str(), program, "list", static_cast<char*>(nullptr));
      execl(path.c_str(), program, "door", "DBF001.DBF", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(test::ReadFile(err).find(std::string(program) + ": the path of the working folder is too long for this "
                                                              "system (5"),
              std::string::npos)
        << test::ReadFile(err);
  }
}

}  // namespace
}  // namespace kade
