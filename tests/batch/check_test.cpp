// kademgr check on the demo door folder as scripts/demo-setup lays it out: sound as it is,
// and one planted problem per case, each named by its file; the folder is the same to the
// byte afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/test_support.h"

namespace kade {
namespace {

namespace fs = std::filesystem;

class CheckCommandTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    if (!test::Exists(test::BinDir() + "/kademgr") || !test::Exists(test::BinDir() + "/mkmsgbase")) return;
    demo_ = new test::TempDir;
    const std::string cmd = "KADE_BUILD_BIN='" + test::BinDir() + "' '" + test::SourceDir() + "/scripts/demo-setup' '" +
                            demo_->File("demo") + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      delete demo_;
      demo_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  void SetUp() override {
    if (!demo_) GTEST_SKIP() << "the demo folder could not be laid out (kademgr or the demo tools not built)";
    fs::copy(demo_->File("demo"), dir_.File("demo"), fs::copy_options::recursive);
    root_ = dir_.File("demo");
    door_ = root_ + "/c/kade";
  }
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
  const std::string before = test::FolderSnapshot(root_);
  test::ProgramRun run = Check();
  EXPECT_EQ(run.code, 0) << run.out << run.err;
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
  struct Case {
    const char* what;
    std::function<void(CheckCommandTest&)> plant;
    std::string line;  // what the output holds
  } cases[] = {
      {"a text without its end line",
       [](CheckCommandTest& t) { test::WriteFile(t.Door("DBF003.TXT"), test::ReadFile(t.Door("DBF003.TXT")) + "X\r\nY\r\n1\r\n"); },
       "DBF003.TXT:"},
      {"a value too wide for its field",
       [](CheckCommandTest& t) {
         test::WriteFile(t.Door("DBF003.TXT"), test::ReadFile(t.Door("DBF003.TXT")) + "@WARRANTY=1000\r\nX\r\nY\r\n1\r\nZ\r\n@\r\n");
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
         cfg.replace(cfg.find("c:\\ra\\bin\\"), 1, "d");
         test::WriteFile(t.Door("KADE.CFG"), cfg);
       },
       "KADE.CFG:9: the BBS path \"d:\\ra\\bin\\\" is on drive d:, which KADE_DRIVES does not map"},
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
    fs::remove_all(root_);
    fs::copy(demo_->File("demo"), root_, fs::copy_options::recursive);
    c.plant(*this);
    const std::string before = test::FolderSnapshot(root_);
    test::ProgramRun run = Check();
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
    EXPECT_EQ(test::FolderSnapshot(root_), before);
  }
}

TEST_F(CheckCommandTest, AFolderWithoutKadeCfgIsNoDoorFolderAndGetsNone) {
  test::TempDir empty;
  const std::string before = test::FolderSnapshot(empty.path());
  test::ProgramRun run = test::RunBuiltProgram(empty.path(), "kademgr", {"check"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out.rfind("KADE.CFG: missing: this folder (", 0), 0u) << run.out;
  EXPECT_EQ(test::FolderSnapshot(empty.path()), before);
  EXPECT_EQ(test::RunBuiltProgram(empty.path(), "kademgr", {"check", "--html"}).code, 2);
}

}  // namespace
}  // namespace kade
