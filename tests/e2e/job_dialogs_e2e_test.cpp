// The real kademgr in tmux on the demo BBS (scripts/demo-setup): the import, list and
// statistics dialogs reached through the menus by keys, their jobs run, the files checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "tests/e2e/tmux.h"
#include "tests/support/test_support.h"

namespace kade::test {
namespace {

namespace fs = std::filesystem;

std::string Manager() { return BinDir() + "/kademgr"; }

// The number of records a table's header gives.
uint32_t RecordCount(const std::string& dbf) {
  const std::string b = ReadFile(dbf);
  if (b.size() < 8) return 0;
  return static_cast<uint32_t>(static_cast<uint8_t>(b[4]) | static_cast<uint8_t>(b[5]) << 8 |
                               static_cast<uint8_t>(b[6]) << 16 | static_cast<uint8_t>(b[7]) << 24);
}

class E2eJobDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(Exists(Manager()));
    const std::string command = "cd '" + SourceDir() + "' && KADE_BUILD_BIN='" + BinDir() + "' scripts/demo-setup '" +
                                root_.File("demo") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    c_ = root_.File("demo") + "/c";
    door_ = c_ + "/kade";
    ASSERT_TRUE(Exists(door_ + "/DBF001.DBF"));
  }
  // The manager in the demo door, past its about box.
  void Start(std::unique_ptr<TmuxSession>& s) {
    s = std::make_unique<TmuxSession>(door_, "KADE_DRIVES='C=" + c_ + "' " + Manager());
    ASSERT_TRUE(s->WaitFor("ZuveRidozod v2.10")) << s->Screen();
    s->Keys("Enter");
    ASSERT_TRUE(s->WaitGone("ZuveRidozod")) << s->Screen();
  }
  void StopALongImport(const std::string& table, const std::function<void(TmuxSession&)>& stop);
  TempDir root_;
  std::string c_, door_;
};

TEST_F(E2eJobDialogs, ImportThroughTheArticlesMenuRebuildsTheTables) {
  // A text with one record more than the demo's, so the new table shows it was rebuilt.
  WriteFile(door_ + "/DBF003.TXT", ReadFile(door_ + "/DBF003.TXT") + "EXTRA\r\nOne more\r\n9.99\r\nAdded\r\n@\r\n");
  const uint32_t before = RecordCount(door_ + "/DBF003.DBF");
  std::unique_ptr<TmuxSession> s;
  Start(s);
  s->Keys("M-a");
  ASSERT_TRUE(s->WaitFor("Import databases...")) << s->Screen();
  s->Keys("i");
  ASSERT_TRUE(s->WaitFor("Existing tables are replaced. OK starts.")) << s->Screen();
  s->Keys("M-o");
  ASSERT_TRUE(s->WaitFor("Files imported: 3")) << s->Screen();
  EXPECT_TRUE(s->WaitFor("Finished.")) << s->Screen();
  s->Keys("Escape");
  ASSERT_TRUE(s->WaitGone("Files imported")) << s->Screen();
  s->Keys("M-x");
  EXPECT_EQ(s->ExitCode(), 0) << s->Screen();
  EXPECT_EQ(RecordCount(door_ + "/DBF003.DBF"), before + 1);
  for (const auto& e : fs::directory_iterator(door_)) EXPECT_NE(e.path().filename().string()[0], '~');
}

// The real import is paced by its record identifiers: a long text of `table` shows its count
// growing on row 11 until `stop` stops it; the old table is kept byte for byte.
void E2eJobDialogs::StopALongImport(const std::string& table, const std::function<void(TmuxSession&)>& stop) {
  std::string text = "@KADETYPE=MEMO\r\n";
  for (int i = 0; i < 20000; ++i) text += "GROUP\r\nItem " + std::to_string(i) + "\r\n1.00\r\nLine\r\n@\r\n";
  WriteFile(door_ + "/" + table + ".TXT", text);
  const std::string oldTable = ReadFile(door_ + "/" + table + ".DBF"), oldMemo = ReadFile(door_ + "/" + table + ".DBT");
  std::unique_ptr<TmuxSession> s;
  Start(s);
  s->Keys("M-a");
  ASSERT_TRUE(s->WaitFor("Import databases...")) << s->Screen();
  s->Keys("i");
  ASSERT_TRUE(s->WaitFor("OK starts.")) << s->Screen();
  s->Keys("M-o");
  ASSERT_TRUE(s->WaitForRow(10, "Records read: 1")) << s->Screen();
  ASSERT_TRUE(s->WaitForRow(10, "Records read: 2")) << "the count goes on\n" << s->Screen();
  stop(*s);
  ASSERT_TRUE(s->WaitFor("Import stopped")) << s->Screen();
  EXPECT_NE(s->Screen().find("Left as it was: " + table + ".DBF"), std::string::npos) << s->Screen();
  s->Keys("Escape");
  ASSERT_TRUE(s->WaitGone("Import stopped")) << s->Screen();
  s->Keys("M-x");
  EXPECT_EQ(s->ExitCode(), 0) << s->Screen();
  EXPECT_EQ(ReadFile(door_ + "/" + table + ".DBF"), oldTable);
  EXPECT_EQ(ReadFile(door_ + "/" + table + ".DBT"), oldMemo);
  for (const auto& e : fs::directory_iterator(door_)) EXPECT_NE(e.path().filename().string()[0], '~');
}

TEST_F(E2eJobDialogs, EscStopsALongImportAndKeepsTheOldTable) {
  StopALongImport("DBF001", [](TmuxSession& s) { s.Keys("Escape"); });
}

// The same through the mouse, with the window resized while the import runs: the dialog is
// drawn again with its messages, the count goes on, and a click on Cancel stops it.
TEST_F(E2eJobDialogs, AClickOnCancelStopsALongImportAfterAResize) {
  StopALongImport("DBF002", [](TmuxSession& s) {
    s.Resize(100, 30);
    ASSERT_TRUE(s.WaitForRow(10, "Records read: 3")) << "the count goes on after a resize\n" << s.Screen();
    s.Resize(80, 24);
    ASSERT_TRUE(s.WaitForRow(10, "Records read: 4")) << s.Screen();
    EXPECT_NE(s.Row(9).find("Importing table DBF002.DBF"), std::string::npos) << "drawn again\n" << s.Screen();
    EXPECT_NE(s.Row(7).find("Reading an import text"), std::string::npos) << s.Screen();
    s.Click(26, 16);  // on Cancel
  });
}

TEST_F(E2eJobDialogs, ListThroughTheArticlesMenuWritesKadelst) {
  fs::remove(door_ + "/KADELST.TXT");
  std::unique_ptr<TmuxSession> s;
  Start(s);
  s->Keys("M-a");
  ASSERT_TRUE(s->WaitFor("List databases...")) << s->Screen();
  s->Keys("l");
  ASSERT_TRUE(s->WaitFor("Press OK to start, Cancel to leave.")) << s->Screen();
  EXPECT_FALSE(Exists(door_ + "/KADELST.TXT"));
  s->Keys("M-o");
  ASSERT_TRUE(s->WaitFor("Tables listed: 3")) << s->Screen();
  s->Keys("M-o");  // OK closes it now
  ASSERT_TRUE(s->WaitGone("Tables listed")) << s->Screen();
  s->Keys("M-x");
  EXPECT_EQ(s->ExitCode(), 0) << s->Screen();
  const std::string list = ReadFile(door_ + "/KADELST.TXT");
  EXPECT_NE(list.find("K a d e D o o r"), std::string::npos);
  EXPECT_NE(list.find("End of the article list"), std::string::npos);
  // The batch command writes the same file, byte for byte.
  const std::string batch = "cd '" + door_ + "' && KADE_DRIVES='C=" + c_ + "' '" + Manager() + "' list >/dev/null 2>&1";
  ASSERT_EQ(std::system(batch.c_str()), 0);
  EXPECT_EQ(ReadFile(door_ + "/KADELST.TXT"), list) << "the dialog's list against kademgr list";
}

TEST_F(E2eJobDialogs, StatisticsThroughTheDoorMenuShowsTheDemoReportsAndWritesNothing) {
  std::map<std::string, std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(c_))
    if (e.is_regular_file()) before[e.path().string()] = ReadFile(e.path().string());
  std::unique_ptr<TmuxSession> s;
  Start(s);
  s->Keys("M-d");
  ASSERT_TRUE(s->WaitFor("Statistics...")) << s->Screen();
  s->Keys("s");
  ASSERT_TRUE(s->WaitFor("Kade Central BBS")) << s->Screen();
  EXPECT_NE(s->Screen().find("Kade Trading Company"), std::string::npos) << s->Screen();
  EXPECT_NE(s->Screen().find("WELCOME"), std::string::npos) << "screen names from KADE.CTL\n" << s->Screen();
  s->Keys("M-b");
  ASSERT_TRUE(s->WaitFor("Dockside Online")) << s->Screen();
  s->Keys("M-m");
  ASSERT_TRUE(s->WaitFor("Submenu 1 :")) << s->Screen();
  s->Keys("Escape");
  ASSERT_TRUE(s->WaitGone("Door statistics")) << s->Screen();
  s->Keys("M-x");
  EXPECT_EQ(s->ExitCode(), 0) << s->Screen();
  std::map<std::string, std::string> after;
  for (const auto& e : fs::recursive_directory_iterator(c_))
    if (e.is_regular_file()) after[e.path().string()] = ReadFile(e.path().string());
  EXPECT_EQ(after, before) << "the viewer only reads";
}

}  // namespace
}  // namespace kade::test
