// The real kadeext in tmux, in the 80 x 24 window most terminals open with: the status line
// on the last row, a whole door extraction by keys, and Alt-X.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/tmux.h"
#include "tests/support/test_support.h"

namespace kade::test {
namespace {

namespace fs = std::filesystem;

std::string Extractor() { return BinDir() + "/kadeext"; }

class E2eExtractor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(Exists(Extractor()));
    // A door folder with DBF001.DBF, built by the manager's import.
    fs::create_directories(root_.File("door"));
    WriteFile(root_.File("door/KADEMGR.TVR"), ReadFile(BinDir() + "/KADEMGR.TVR"));
    WriteDoorConfig(root_.File("door"));
    WriteFile(root_.File("door/DBF001.TXT"), ReadFile(SourceDir() + "/tests/data/articles/list/DBF001.TXT"));
    ASSERT_EQ(Run("door", BinDir() + "/kademgr import"), 0);
    fs::remove(root_.File("door/DBF001.TXT"));
  }
  int Run(const std::string& folder, const std::string& command) {
    std::string line = "cd '" + root_.File(folder) + "' && " + command + " >/dev/null 2>&1";
    return std::system(line.c_str());
  }
  TempDir root_;
};

TEST_F(E2eExtractor, DoorExtractionByKeysIn80x24) {
  TmuxSession s(root_.File("door"), Extractor(), 80, 24);
  ASSERT_TRUE(s.WaitFor("KadeDoor Extracter v1.00")) << s.Screen();
  EXPECT_TRUE(s.WaitForRow(23, "Alt-X Exit  Alt-F3 Close  F1 Help")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("KadeDoor Extracter v1.00")) << s.Screen();
  s.Keys("M-e");
  ASSERT_TRUE(s.WaitFor("KadeDoor Database")) << s.Screen();
  s.Keys("k");
  ASSERT_TRUE(s.WaitFor("Select KadeDoor-Database to Extract")) << s.Screen();
  ASSERT_TRUE(s.WaitFor("DBF001.DBF")) << "the table is listed\n" << s.Screen();
  s.Keys("DBF001.DBF");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitFor("Start Extraction to a KadeDoor Database-Text file ???")) << s.Screen();
  s.Keys("M-o");
  ASSERT_TRUE(s.WaitFor("Ok, finished !!!  Press a key.....")) << s.Screen();
  EXPECT_TRUE(s.WaitFor("Created File: ")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("Ok, finished")) << s.Screen();
  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();

  // What the batch command writes for the same table.
  fs::create_directories(root_.File("batch"));
  ASSERT_EQ(Run("batch", Extractor() + " door ../door/DBF001.DBF"), 0);
  ASSERT_TRUE(Exists(root_.File("door/DBF001.CVT")));
  EXPECT_EQ(ReadFile(root_.File("door/DBF001.CVT")), ReadFile(root_.File("batch/DBF001.CVT")));
}

// A file chosen in the file dialog that is no table: the run-time error's notice, one line
// in ERROR.LOG, exit code 0; the old .CVT stays and nothing half-written is left.
TEST_F(E2eExtractor, AGarbageTableEndsThroughTheErrorLogWithExitCode0) {
  WriteFile(root_.File("door/DBF001.DBF"), std::string(600, 'x'));
  WriteFile(root_.File("door/DBF001.CVT"), "the old text\r\n");
  TmuxSession s(root_.File("door"), Extractor());
  ASSERT_TRUE(s.WaitFor("KadeDoor Extracter v1.00")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("KadeDoor Extracter v1.00")) << s.Screen();
  s.Keys("M-e");
  ASSERT_TRUE(s.WaitFor("KadeDoor Database")) << s.Screen();
  s.Keys("k");
  ASSERT_TRUE(s.WaitFor("Select KadeDoor-Database to Extract")) << s.Screen();
  s.Keys("DBF001.DBF");
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitFor("Start Extraction to a KadeDoor Database-Text file ???")) << s.Screen();
  s.Keys("M-o");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
  const std::string log = Exists(root_.File("door/ERROR.LOG")) ? ReadFile(root_.File("door/ERROR.LOG")) : "";
  EXPECT_NE(log.find(" Runtime error 1001 at "), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(ReadFile(root_.File("door/DBF001.CVT")), "the old text\r\n");
  for (const auto& e : fs::directory_iterator(root_.File("door")))
    EXPECT_EQ(e.path().filename().string().find(".CVT."), std::string::npos) << e.path();
}

}  // namespace
}  // namespace kade::test
