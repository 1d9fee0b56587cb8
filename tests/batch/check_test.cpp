// kademgr check on the demo door folder as scripts/demo-setup lays it out: sound as it is,
// and one planted problem per case, each named by its file; the folder is the same to the
// byte afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "articles/import.h"
#include "tests/support/test_support.h"

namespace kade {
namespace {

namespace fs = std::filesystem;

// Laying out the demo is done once for the suite, and each test then works on its own recursive
// copy in dir_. Damage planted by one test can therefore reach neither the shared original under
// demo_ nor the next test.
class CheckCommandTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // Returning here leaves demo_ null, which SetUp reads as the sign to skip. That goes for the
    // tests that never open the demo too, since they run kademgr as well.
    if (!test::Exists(test::BinDir() + "/kademgr") || !test::Exists(test::BinDir() + "/mkmsgbase")) return;
    demo_ = new test::TempDir;
    const std::string cmd = "KADE_BUILD_BIN='" + test::BinDir() + "' '" + test::SourceDir() + "/scripts/demo-setup' '" +
                            demo_->File("demo") + "' >/dev/null 2>&1";
    // A failed script may leave a half-built folder, so demo_ goes back to null and the tests are
    // skipped instead of judging an incomplete demo.
    if (std::system(cmd.c_str()) != 0) {
      delete demo_;
      demo_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    // Deleting null does nothing, so this also holds when the demo was never laid out.
    delete demo_;
    demo_ = nullptr;
  }
  void SetUp() override {
    if (!demo_) GTEST_SKIP() << "the demo folder could not be laid out (kademgr or the demo tools not built)";
    // root_ and door_ are set only after the skip above, which returns from SetUp and keeps the
    // test body from running with empty paths.
    fs::copy(demo_->File("demo"), dir_.File("demo"), fs::copy_options::recursive);
    root_ = dir_.File("demo");
    door_ = root_ + "/c/kade";
  }
  // Runs in the door folder with C: as the only mapped drive. The case with a path on drive d:
  // depends on that: adding D to the map would make its expected problem vanish.
  test::ProgramRun Check(const std::vector<std::string>& args = {"check"}) {
    return test::RunBuiltProgram(door_, "kademgr", args, {"KADE_DRIVES=C=" + root_ + "/c"});
  }
  std::string Door(const std::string& name) const { return door_ + "/" + name; }

  static test::TempDir* demo_;
  test::TempDir dir_;
  std::string root_, door_;
};

test::TempDir* CheckCommandTest::demo_ = nullptr;

TEST_F(CheckCommandTest, TheDemoFolderIsSoundAndStaysAsItWas) {
  // Compared only after both the text and the JSON run, so one snapshot covers the two.
  const std::string before = test::FolderSnapshot(root_);
  test::ProgramRun run = Check();
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  // A note is no problem: it is printed, yet the exit code stays 0 and the JSON below counts 0
  // problems.
  EXPECT_NE(run.out.find("DBF002.TXT:41: note: the record has no description lines: the PICKLIST listing skips it"),
            std::string::npos)
      << run.out;
  test::ProgramRun json = Check({"check", "--json"});
  EXPECT_EQ(json.code, 0);
  EXPECT_NE(json.out.find("\"sound\": true, \"problems\": 0"), std::string::npos) << json.out;
  EXPECT_EQ(test::FolderSnapshot(root_), before);
}

// One planted problem per case: exit 1, a line that names the file, nothing changed.
TEST_F(CheckCommandTest, EachPlantedProblemIsNamedAndNothingIsChanged) {
  const std::string crlf = "\r\n";
  // The lambdas capture nothing and get the fixture as an argument, through which they reach
  // Door() and root_. The expected line is looked for anywhere in the output and case-sensitively,
  // so it must be spelled as the check prints it.
  struct Case {
    const char* what;
    std::function<void(CheckCommandTest&)> plant;
    std::string line;  // what the output holds
  } cases[] = {
      {"a text without its end line",
       [](CheckCommandTest& t) {
         // The added lines stop after "1", without the "@" line that closes the record in the next
         // case.
         test::WriteFile(t.Door("DBF003.TXT"), test::ReadFile(t.Door("DBF003.TXT")) + "X\r\nY\r\n1\r\n");
       },
       "DBF003.TXT:"},
      {"a value too wide for its field",
       [](CheckCommandTest& t) {
         // The record is closed properly by its "@" line, so the width is what is wrong with it:
         // "1000" has 4 characters where the key reads 3.
         test::WriteFile(t.Door("DBF003.TXT"),
                         test::ReadFile(t.Door("DBF003.TXT")) + "@WARRANTY=1000\r\nX\r\nY\r\n1\r\nZ\r\n@\r\n");
       },
       "is longer than the 3 characters the key reads"},
      {"a table cut short",
       [](CheckCommandTest& t) { fs::resize_file(t.Door("DBF002.DBF"), fs::file_size(t.Door("DBF002.DBF")) - 100); },
       "DBF002.DBF: its header counts 8 records"},
      {"a memo file missing", [](CheckCommandTest& t) { fs::remove(t.Door("DBF002.DBT")); },
       "DBF002.DBF: its memo file DBF002.DBT is missing"},
      {"a memo file cut short", [](CheckCommandTest& t) { fs::resize_file(t.Door("DBF001.DBT"), 512); },
       "outside DBF001.DBT"},
      {"a memo file without its table",
       [](CheckCommandTest& t) { fs::copy_file(t.Door("DBF001.DBT"), t.Door("DBF009.DBT")); },
       "DBF009.DBT: a memo file without its table DBF009.DBF"},
      {"a stopped move", [](CheckCommandTest& t) { fs::copy_file(t.Door("DBF001.DBF"), t.Door("~DBF001.NEW")); },
       "~DBF001.NEW: an import of DBF001 was stopped"},
      {"a path on an unmapped drive",
       [](CheckCommandTest& t) {
         std::string cfg = test::ReadFile(t.Door("KADE.CFG"));
         // Replaces just the drive letter. If the demo's configuration no longer held this path,
         // find would give npos and replace would throw, so the case cannot pass without its
         // problem planted.
         cfg.replace(cfg.find("c:\\ra\\bin\\"), 1, "d");
         test::WriteFile(t.Door("KADE.CFG"), cfg);
       },
       "KADE.CFG:9: the BBS path \"d:\\ra\\bin\\\" is on drive d:, which KADE_DRIVES does not map"},
      {"a layout item off the door's screen",
       [](CheckCommandTest& t) {
         std::string ctl = test::ReadFile(t.Door("KADE.CTL"));
         ctl[740] = 81;  // group A, item 1: its column, a little-endian 16-bit number
         // The high byte must be cleared as well: the column is 81 + 256 * ctl[741], so a leftover
         // 1 there would make it 337.
         ctl[741] = 0;
         test::WriteFile(t.Door("KADE.CTL"), ctl);
       },
       "KADE.CTL: layout A item 1 stands at column 81"},
      {"no control file", [](CheckCommandTest& t) { fs::remove(t.Door("KADE.CTL")); }, "KADE.CTL: missing"},
      {"a damaged control file", [](CheckCommandTest& t) { fs::resize_file(t.Door("KADE.CTL"), 2000); },
       "KADE.CTL: it holds 2000 bytes"},
      {"a damaged message base",
       [](CheckCommandTest& t) {
         const std::string hdr = t.root_ + "/c/ra/msgbase/MSGHDR.BBS";
         fs::resize_file(hdr, fs::file_size(hdr) - 1);
       },
       "MsgHdr.Bbs: it holds"},
      {"the resource file missing", [](CheckCommandTest& t) { fs::remove(t.Door("KADEMGR.TVR")); },
       "KADEMGR.TVR: missing"},
      {"two texts of one name", [](CheckCommandTest& t) { fs::copy_file(t.Door("DBF001.TXT"), t.Door("dbf001.txt")); },
       "dbf001.txt: not imported: its name differs only in case from DBF001.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is rebuilt for each case. Without the removal, files added by an earlier case,
    // such as DBF009.DBT, would remain, and fs::copy would fail on the files already there.
    fs::remove_all(root_);
    fs::copy(demo_->File("demo"), root_, fs::copy_options::recursive);
    c.plant(*this);
    // Taken after planting, so the comparison below shows what the check changed and not the
    // planted damage.
    const std::string before = test::FolderSnapshot(root_);
    test::ProgramRun run = Check();
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
    EXPECT_EQ(test::FolderSnapshot(root_), before);
  }
}

// Damaged files of every kind: cut short or with a byte changed at the places their
// formats hold counts and lengths. The check and the dry run end normally (0 or 1, or 3
// for the dry run) and change nothing; a problem names the damaged file.
TEST_F(CheckCommandTest, DamagedFilesAreNamedNeverACrashNeverAWrite) {
  const char* files[] = {"c/kade/DBF001.DBF", "c/kade/DBF001.DBT",       "c/kade/DBF002.TXT",      "c/kade/KADE.CTL",
                         "c/kade/KADE.CFG",   "c/ra/msgbase/MSGHDR.BBS", "c/ra/msgbase/MSGIDX.BBS"};
  for (const char* file : files) {
    const std::string original = test::ReadFile(demo_->File(std::string("demo/") + file));
    const std::size_t n = original.size();
    // Three cuts: empty, the first 31 bytes, and the first half. A file of 200 bytes gives lengths
    // 0, 31 and 100.
    std::vector<std::string> damaged = {original.substr(0, 0), original.substr(0, std::min<std::size_t>(31, n)),
                                        original.substr(0, n / 2)};
    // Offsets past the end are dropped, so a file yields at most five changed versions, eight with
    // the cuts.
    for (std::size_t at : {std::size_t{0}, std::size_t{4}, std::size_t{8}, std::size_t{10}, n / 2})
      if (at < n) {
        std::string flipped = original;
        // XOR with a non-zero value is sure to change the byte, for example 0x03 to 0xA6, while
        // the file keeps its length.
        flipped[at] = static_cast<char>(flipped[at] ^ 0xA5);
        damaged.push_back(flipped);
      }
    for (const std::string& bytes : damaged) {
      SCOPED_TRACE(std::string(file) + " of " + std::to_string(bytes.size()) + " bytes");
      fs::remove_all(root_);
      fs::copy(demo_->File("demo"), root_, fs::copy_options::recursive);
      test::WriteFile(root_ + "/" + file, bytes);
      const std::string before = test::FolderSnapshot(root_);
      test::ProgramRun run = Check();
      // Both codes pass because not every changed byte has to count as a problem; what is required
      // is a normal end.
      EXPECT_TRUE(run.code == 0 || run.code == 1) << run.code << run.err;
      // A header that does not match its index is named by the index.
      std::string name = fs::path(file).filename().string();
      // Equal size means a byte was changed rather than cut off; a shortened MSGHDR.BBS is still
      // expected under its own name.
      if (name == "MSGHDR.BBS" && bytes.size() == original.size()) name = "MSGIDX.BBS";
      if (run.code == 1 && name != "DBF002.TXT") {
        std::string upper = run.out;
        // The output may spell a name in mixed case, as in "MsgHdr.Bbs", hence the upper-casing.
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes above 0x7F can be.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(upper.find(name), std::string::npos) << run.out;
      }
      test::ProgramRun dry =
          test::RunBuiltProgram(door_, "kademgr", {"import", "--dry-run"}, {"KADE_DRIVES=C=" + root_ + "/c"});
      EXPECT_TRUE(dry.code == 0 || dry.code == 1 || dry.code == 3) << dry.code << dry.err;
      EXPECT_EQ(test::FolderSnapshot(root_), before);
    }
  }
}

// While an import holds the folder's lock (here this process holds it), the check says so
// instead of reading the tables it is replacing, and takes no lock itself.
TEST_F(CheckCommandTest, AnImportThatRunsIsToldNotItsTornTables) {
  const fs::path previous = fs::current_path();
  // ImportLock is given no folder, so this process has to stand in the door folder for the lock to
  // be made there. The working directory belongs to the whole process and is put back afterwards.
  fs::current_path(door_);
  test::ProgramRun run;
  {
    // The lock lives until the end of the block, so the check has to run inside it.
    ImportLock lock(ImportLock::Use::kImport);
    run = Check();
  }
  fs::current_path(previous);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("~KADEIMP.LOCK: an import runs in this folder now: the tables it replaces were not checked"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("DBF001.DBF:"), std::string::npos) << run.out;
}

TEST_F(CheckCommandTest, AFolderWithoutKadeCfgIsNoDoorFolderAndGetsNone) {
  test::TempDir empty;
  const std::string before = test::FolderSnapshot(empty.path());
  test::ProgramRun run = test::RunBuiltProgram(empty.path(), "kademgr", {"check"});
  EXPECT_EQ(run.code, 1);
  // rfind with position 0 can match only at the start, so a result of 0 means the output begins
  // with this text.
  EXPECT_EQ(run.out.rfind("KADE.CFG: missing: this folder (", 0), 0u) << run.out;
  EXPECT_EQ(test::FolderSnapshot(empty.path()), before);
  // An unknown option ends with 2, distinct from the 1 for a problem found.
  EXPECT_EQ(test::RunBuiltProgram(empty.path(), "kademgr", {"check", "--html"}).code, 2);
}

// The folder is named as the host spells it, in the text and in the JSON alike.
TEST_F(CheckCommandTest, AFolderNameOutsideAsciiIsShownAsTheHostSpellsIt) {
  test::TempDir parent;
  const std::string folder = parent.File("caf\xC3\xA9");  // "café" in UTF-8
  fs::create_directory(folder);
  test::ProgramRun run = test::RunBuiltProgram(folder, "kademgr", {"check"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out.rfind("KADE.CFG: missing: this folder (" + folder + ") is not a door folder", 0), 0u) << run.out;
  test::ProgramRun json = test::RunBuiltProgram(folder, "kademgr", {"check", "--json"});
  EXPECT_EQ(json.code, 1);
  EXPECT_EQ(json.out.rfind("{\"folder\": \"" + folder + "\", ", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("\"text\": \"missing: this folder (" + folder + ")"), std::string::npos) << json.out;
}

}  // namespace
}  // namespace kade
