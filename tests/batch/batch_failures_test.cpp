// Every failure of a batch command, one row each: a damaged door file, a start-up file that
// is missing or cannot be read. Each ends with exit code 1 and one sentence on stderr that
// names the file, prints nothing on stdout, and leaves every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace kade {
namespace {

namespace fs = std::filesystem;

// A BBS drive C: the door in C:\KADE with its configuration, control file, resource file and
// one imported article table; the message base in C:\RA\MSGBASE.
class DoorFolder {
 public:
  // The order matters: kademgr refuses to start without KADEMGR.TVR, so the resource file is in
  // place before the import runs. This code writes just that file and DBF001.TXT; the other files
  // the rows damage come from the two programs it runs. The checks are EXPECT because gtest's
  // ASSERT macros cannot be used in a constructor, so a failed step is reported and the row still
  // goes on.
  DoorFolder() {
    fs::create_directories(door_);
    fs::create_directories(base_);
    test::WriteFile(File("KADEMGR.TVR"), test::ReadFile(test::BinDir() + "/KADEMGR.TVR"));
    test::ProgramRun made = test::RunBuiltProgram(drive_.path(), "mkmsgbase", {base_, door_});
    EXPECT_EQ(made.code, 0) << made.err;
    test::WriteFile(
        File("DBF001.TXT"),
        "@KADETYPE=MEMO\r\nA\r\nGroup\r\n1.00\r\nLine one\r\nLine two\r\n@\r\nB\r\nOther\r\n2\r\nX\r\n@\r\n");
    test::ProgramRun imported = Run("kademgr", {"import"});
    EXPECT_EQ(imported.code, 0) << imported.err;
  }

  test::ProgramRun Run(const std::string& program, const std::vector<std::string>& args) const {
    return test::RunBuiltProgram(door_, program, args, {"KADE_DRIVES=C=" + drive_.path()});
  }
  // An empty name gives the door folder itself, with a slash at the end; the test uses that for
  // its last step.
  std::string File(const std::string& name) const { return door_ + "/" + name; }
  std::string BaseFile(const std::string& name) const { return base_ + "/" + name; }
  // Keeps the first `size` bytes. A size beyond the end leaves the content as it is, so a row that
  // expects "2830 bytes" needs a file longer than that.
  void Cut(const std::string& path, std::size_t size) const {
    test::WriteFile(path, test::ReadFile(path).substr(0, size));
  }
  void MakeFolder(const std::string& path) const {
    fs::remove(path);
    fs::create_directory(path);
  }

  // Every file and folder of the drive with its bytes (of those this user may read).
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(drive_.path())) {
      // The entry is created here, before anything is read, so a file that cannot be read still
      // counts by its name and a new or deleted file makes two snapshots differ.
      std::string& bytes = files[entry.path().string()];
      // Whatever is not a regular file gets the folder mark, a named pipe too. The pipe is thus
      // never opened, which would block with no writer at the other end.
      bytes = entry.is_regular_file() ? "<unreadable>" : "<folder>";
      if (entry.is_regular_file() && access(entry.path().c_str(), R_OK) == 0)
        bytes = test::ReadFile(entry.path().string());
    }
    return files;
  }

 private:
  // Must stay declared before door_ and base_: members are initialised in the order of
  // declaration, and both of their initialisers call drive_.File().
  test::TempDir drive_;
  std::string door_ = drive_.File("kade"), base_ = drive_.File("ra/msgbase");
};

struct Failure {
  const char* what;
  const char* program;
  std::vector<std::string> args;
  // Runs on a complete, working door folder, before the first snapshot is taken.
  std::function<void(const DoorFolder&)> damage;
  std::vector<std::string> named;  // texts the sentence on stderr holds
  // Last and with a default, so a row can leave it out; the rows that take permissions away set it
  // to false.
  bool asRoot = true;              // false: root reads and writes it anyway
};

// The three helpers return the damage as a closure that captures its argument by value, because it
// runs after this function has returned. The captured names are string literals, which outlive it.
std::vector<Failure> Failures() {
  // For example, cutControlFile(646) leaves the first 646 bytes of KADE.CTL, and its row expects
  // "646 bytes" in the sentence.
  const auto cutControlFile = [](std::size_t size) {
    return [size](const DoorFolder& d) { d.Cut(d.File("KADE.CTL"), size); };
  };
  // The old file goes first because mkfifo fails on a name that exists; removing a name that is
  // absent is no error. A failing ASSERT_EQ leaves just this closure, and the row runs on.
  const auto pipeAt = [](const char* name) {
    return [name](const DoorFolder& d) {
      fs::remove(d.File(name));
      ASSERT_EQ(mkfifo(d.File(name).c_str(), 0644), 0);
    };
  };
  const auto unreadable = [](const char* name) {
    return [name](const DoorFolder& d) { fs::permissions(d.File(name), fs::perms::none); };
  };
  std::vector<Failure> rows = {
      // The start-up files.
      {"KADEMGR.TVR missing",
       "kademgr",
       {"list"},
       [](const DoorFolder& d) { fs::remove(d.File("KADEMGR.TVR")); },
       {"KADEMGR.TVR not Found"}},
      {"KADEMGR.TVR cut short",
       "kademgr",
       {"import"},
       [](const DoorFolder& d) { d.Cut(d.File("KADEMGR.TVR"), 100); },
       {"cannot read KADEMGR.TVR"}},
      {"KADEMGR.TVR unreadable", "kademgr", {"stats"}, unreadable("KADEMGR.TVR"), {"cannot read KADEMGR.TVR"}, false},
      {"KADE.CFG a folder, import",
       "kademgr",
       {"import"},
       [](const DoorFolder& d) { d.MakeFolder(d.File("KADE.CFG")); },
       {"cannot read KADE.CFG", "it is a folder, not a file"}},
      {"KADE.CFG a folder, list",
       "kademgr",
       {"list"},
       [](const DoorFolder& d) { d.MakeFolder(d.File("KADE.CFG")); },
       {"cannot read KADE.CFG"}},
      {"KADE.CFG a folder, stats",
       "kademgr",
       {"stats"},
       [](const DoorFolder& d) { d.MakeFolder(d.File("KADE.CFG")); },
       {"cannot read KADE.CFG"}},
      {"KADE.CFG unreadable", "kademgr", {"list"}, unreadable("KADE.CFG"), {"cannot read KADE.CFG"}, false},
      // Nothing is opened where opening could block.
      // clang-format off
      {"KADE.CFG a named pipe, list", "kademgr", {"list"}, pipeAt("KADE.CFG"), {"cannot read KADE.CFG", "a named pipe"}},
      {"KADE.CFG a named pipe, stats", "kademgr", {"stats"}, pipeAt("KADE.CFG"), {"cannot read KADE.CFG", "a named pipe"}},
      // clang-format on
      {"KADE.CTL a named pipe", "kademgr", {"stats"}, pipeAt("KADE.CTL"), {"KADE.CTL", "a named pipe"}},
      {"LOGO_LST.TXT a named pipe", "kademgr", {"list"}, pipeAt("LOGO_LST.TXT"), {"LOGO_LST.TXT is a named pipe"}},
      {"KADE.CFG missing",
       "kademgr",
       {"list"},
       [](const DoorFolder& d) { fs::remove(d.File("KADE.CFG")); },
       {"no KADE.CFG here: run it in the door's folder"}},
      {"KADE.CTL missing",
       "kademgr",
       {"stats"},
       [](const DoorFolder& d) { fs::remove(d.File("KADE.CTL")); },
       {"KADE.CTL"}},
      {"KADE.CTL empty", "kademgr", {"stats"}, cutControlFile(0), {"cannot read KADE.CTL", "it holds 0 bytes"}},
      {"KADE.CTL of 646 bytes", "kademgr", {"stats"}, cutControlFile(646), {"cannot read KADE.CTL", "646 bytes"}},
      {"KADE.CTL of 724 bytes", "kademgr", {"stats"}, cutControlFile(724), {"cannot read KADE.CTL", "724 bytes"}},
      {"KADE.CTL of 2830 bytes", "kademgr", {"stats"}, cutControlFile(2830), {"cannot read KADE.CTL", "2830 bytes"}},
      {"KADE.CTL a folder",
       "kademgr",
       {"stats"},
       [](const DoorFolder& d) { d.MakeFolder(d.File("KADE.CTL")); },
       {"KADE.CTL is a folder, not a file"}},
      {"KADE.CTL unreadable", "kademgr", {"stats"}, unreadable("KADE.CTL"), {"cannot read KADE.CTL"}, false},
      {"message base missing",
       "kademgr",
       {"stats"},
       [](const DoorFolder& d) { fs::remove(d.BaseFile("MSGTXT.BBS")); },
       {"MSGTXT.BBS"}},
      {"message texts cut short",
       "kademgr",
       {"stats"},
       [](const DoorFolder& d) { d.Cut(d.BaseFile("MSGTXT.BBS"), 5); },
       {"message base c:\\ra\\msgbase\\ cannot be read", "run-time error 100"}},
      // The door's tables.
      {"table not a table, list",
       "kademgr",
       {"list"},
       [](const DoorFolder& d) { test::WriteFile(d.File("DBF001.DBF"), std::string(600, 'x')); },
       {"at DBF001.DBF", "Not a dBase table"}},
      {"table header cut, list",
       "kademgr",
       {"list"},
       [](const DoorFolder& d) { d.Cut(d.File("DBF001.DBF"), 40); },
       {"at DBF001.DBF", "Table header is damaged"}},
      {"memo file missing, list",
       "kademgr",
       {"list"},
       [](const DoorFolder& d) { fs::remove(d.File("DBF001.DBT")); },
       {"DBF001.DBT is missing"}},
      {"memo file a named pipe, list",
       "kademgr",
       {"list"},
       pipeAt("DBF001.DBT"),
       {"its memo file DBF001.DBT is a named pipe, which is never opened"}},
      {"memo file cut, list",
       "kademgr",
       {"list"},
       [](const DoorFolder& d) { d.Cut(d.File("DBF001.DBT"), 100); },
       {"DBF001.DBT is damaged"}},
      // clang-format off
      {"table header cut, door extraction", "kadeext", {"door", "DBF001.DBF"},
       [](const DoorFolder& d) { d.Cut(d.File("DBF001.DBF"), 40); }, {"cannot extract DBF001.DBF", "header"}},
      {"memo file cut, door extraction", "kadeext", {"door", "DBF001.DBF"},
       [](const DoorFolder& d) { d.Cut(d.File("DBF001.DBT"), 100); }, {"DBF001.DBT is damaged"}},
      {"memo file missing, Xarvo extraction", "kadeext", {"xarvo", "DBF001.DBF"},
       [](const DoorFolder& d) { fs::remove(d.File("DBF001.DBT")); }, {"cannot extract DBF001.DBF"}},
      {"table a folder, import", "kademgr", {"import"}, [](const DoorFolder& d) {
         // clang-format on
         fs::remove(d.File("DBF001.DBF"));
         // The text to import stays intact; a folder now holds the name its table needs, so the
         // sentence has to name both.
         fs::create_directory(d.File("DBF001.DBF"));
       },
       {"DBF001.TXT", "DBF001.DBF"}},
      {"import text unreadable", "kademgr", {"import"}, unreadable("DBF001.TXT"), {"DBF001.TXT"}, false},
      {"table read-only, import",
       "kademgr",
       {"import"},
       [](const DoorFolder& d) { fs::permissions(d.File("DBF001.DBF"), fs::perms::owner_read); },
       {"DBF001.DBF"},
       false},
  };
  return rows;
}

TEST(BatchFailures, EachEndsWithExitCode1AndASentenceNamingTheFile) {
  for (const char* program : {"kademgr", "kadeext", "mkmsgbase", "KADEMGR.TVR"})
    if (!test::Exists(test::BinDir() + "/" + program)) GTEST_SKIP() << program << " is not built";
  const bool root = geteuid() == 0;
  // Each row builds its own DoorFolder, so no damage carries over and the order of the rows is
  // free.
  for (const Failure& f : Failures()) {
    SCOPED_TRACE(f.what);
    // Root passes the permission checks, so the damage would have no effect. GTEST_SKIP would end
    // the whole test here and drop the rows that follow, hence the printed line and `continue`.
    if (root && !f.asRoot) {
      std::printf("[ SKIPPED  ] %s: root reads and writes it anyway\n", f.what);
      continue;
    }
    DoorFolder door;
    f.damage(door);
    // Taken after the damage, so the comparison below shows only what the program itself changed.
    const auto before = door.Snapshot();
    test::ProgramRun run = door.Run(f.program, f.args);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(run.out, "");
    for (const std::string& text : f.named) EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    // The match is by exact spelling: the program's own "run-time error 100" passes, "Runtime
    // error" does not.
    EXPECT_EQ(run.err.find("Runtime error"), std::string::npos) << "the run time's own report: " << run.err;
    // Compared inside EXPECT_TRUE, so a failure does not print the bytes of every file on the
    // drive.
    EXPECT_TRUE(door.Snapshot() == before) << "a file was changed";
    // Adds the owner's rights to the door folder itself and keeps its other bits; the files inside
    // keep the modes the row gave them.
    fs::permissions(door.File(""), fs::perms::owner_all, fs::perm_options::add);
  }
}

}  // namespace
}  // namespace kade
