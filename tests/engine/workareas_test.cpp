// The work areas: selecting areas, opening and closing tables in them, run-time error
// 1008 without a table, the hooks, and the exit step that closes every area.
#include "engine/workareas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "engine/convert.h"
#include "engine/engine_errors.h"
#include "tests/engine/dbf_fixtures.h"

namespace kade {
namespace {

using test::CreateTable;
using test::ErrorReport;
using test::Le32At;
using test::ReadFile;
using test::RunErrorOf;

// Fixture that gives each test its own folder with two tables: ART, whose three records each have
// a two-line memo, and EMPTY, which has none. The areas and hooks outlive a single test, so SetUp
// and TearDown both close the areas and select area 1 again.
class WorkAreasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the tables are created, because they are named without a folder and land in the
    // current one.
    dir.ChangeInto();
    StartWorkAreas();
    CloseAllAreas();
    // Closing the areas does not change which one is selected, so area 1 has to be chosen
    // explicitly.
    SelectArea(1);
    CreateTable("ART", {{"NAME", 'C', 6, 0}, {"PRICE", 'N', 6, 2}, {"TEXT", 'M', 10, 0}});
    DbfTable t("ART");
    t.Open();
    for (const char* name : {"one", "two", "three"}) {
      t.BlankRecord();
      t.PutText("NAME", name);
      t.PutNumber("PRICE", 1.25);
      // Line number 0 adds at the end: the two calls give the memo "text of one", "second line" in
      // that order.
      t.PutMemoLine(0, std::string("text of ") + name);
      t.PutMemoLine(0, "second line");
      // The memo is saved before the record is appended, so that the appended record already
      // refers to its memo text.
      t.SaveMemo("TEXT");
      t.AppendRecord();
      t.ClearMemo();
    }
    CreateTable("EMPTY", {{"A", 'C', 1, 0}});
  }
  void TearDown() override {
    // The hooks some tests set capture local vectors of the test body, which are gone by now. They
    // are removed before the areas close, so that closing cannot call them.
    SetErrorHook(nullptr);
    SetStatusHook(nullptr);
    CloseAllAreas();
    SelectArea(1);
  }
  test::TempDir dir;
};

TEST_F(WorkAreasTest, WalkingATableThroughTheAreas) {
  ASSERT_TRUE(FileExists("ART.DBF"));
  UseTable("ART");
  std::vector<std::string> seen;
  for (GoTop(); !AtEnd(); SkipRecords(1)) {
    std::string line = std::to_string(RecordNumber()) + " " + FieldText("NAME") + "|";
    MemoLoad("TEXT");
    for (int i = 1; i <= MemoLineCount(); ++i) line += MemoLine(i) + "|";
    line += RealToText(FieldNumber("PRICE"), 0, 2);
    seen.push_back(line);
  }
  // Field text keeps its padding to the field's width of 6, hence "one" and three spaces. Each
  // MemoLoad replaces the lines of the record before, otherwise the later entries would grow.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"1 one   |text of one|second line|1.25", "2 two   |text of two|second line|1.25",
                                      "3 three |text of three|second line|1.25"}));
  // An unknown field reads as empty text without an error, while reading it as a number is a
  // run-time error.
  EXPECT_EQ(FieldText("NOSUCH"), "");
  EXPECT_EQ(RunErrorOf([] { FieldNumber("NAME"); }), ErrorReport(kErrWrongFieldType, kCtxField));
  EXPECT_EQ(RunErrorOf([] { FieldNumber("NOSUCH"); }), ErrorReport(kErrNoSuchField, kCtxField));
}

TEST_F(WorkAreasTest, SelectingAreas) {
  SelectArea(3);
  EXPECT_EQ(CurrentArea(), 3);
  // Areas run from 1 to 40. A number outside that range is ignored and area 3 stays selected.
  for (int bad : {0, 41, -1, 255}) {
    SelectArea(bad);
    EXPECT_EQ(CurrentArea(), 3);
  }
  SelectArea(40);
  EXPECT_EQ(CurrentArea(), 40);
  EXPECT_EQ(CurrentTable(), nullptr);
}

TEST_F(WorkAreasTest, TwoAreasHoldTheSameTableWithTheirOwnPositions) {
  SelectArea(1);
  UseTable("ART");
  GoTop();
  SelectArea(2);
  // The name is matched without regard to case, so both areas have the same file open. Skipping 2
  // from record 1 reaches record 3 here, while area 1 stays on record 1.
  UseTable("art");
  GoTop();
  SkipRecords(2);
  EXPECT_EQ(RecordNumber(), 3);
  SelectArea(1);
  EXPECT_EQ(RecordNumber(), 1);
  EXPECT_EQ(TrimTrailing(FieldText("NAME")), "one");
  EXPECT_NE(AreaTableAt(1), AreaTableAt(2));
  EXPECT_EQ(AreaTableAt(41), nullptr);
}

TEST_F(WorkAreasTest, OperationsWithoutATableEndWithError1008) {
  std::vector<std::function<void()>> operations = {
      [] { GoTop(); },       [] { SkipRecords(1); },  [] { RecordNumber(); },
      [] { AtEnd(); },       [] { FieldText("A"); },  [] { FieldNumber("A"); },
      [] { MemoLoad("A"); }, [] { MemoLineCount(); }, [] { MemoLine(1); },
  };
  SelectArea(5);
  for (const auto& op : operations) EXPECT_EQ(RunErrorOf(op).first, kErrNoTable);

  UseTable("ART");
  UseTable("");  // closes the table and leaves the area empty
  EXPECT_EQ(CurrentTable(), nullptr);
  EXPECT_EQ(RunErrorOf([] { GoTop(); }).first, kErrNoTable);

  // An error hook does not catch it: 1008 ends the program directly.
  std::vector<ErrorReport> hooked;
  SetErrorHook([&](uint16_t code, uint16_t context) { hooked.emplace_back(code, context); });
  UseTable("ART");
  CloseAllAreas();
  // Closing all areas empties them but keeps area 5 selected.
  EXPECT_EQ(CurrentArea(), 5);
  EXPECT_EQ(RunErrorOf([] { RecordNumber(); }).first, kErrNoTable);
  EXPECT_TRUE(hooked.empty());
}

TEST_F(WorkAreasTest, ReadOnlyTablesAreRead) {
  chmod(dir.File("ART.DBF").c_str(), 0444);
  chmod(dir.File("ART.DBT").c_str(), 0444);
  UseTable("ART");
  int records = 0;
  for (GoTop(); !AtEnd(); SkipRecords(1), ++records) {
    MemoLoad("TEXT");
    EXPECT_EQ(MemoLineCount(), 2);
  }
  EXPECT_EQ(records, 3);
  // A report of 0, 0 means no run-time error: closing tables that were only read must not fail on
  // their read-only files.
  EXPECT_EQ(RunErrorOf([] { CloseAllAreas(); }), ErrorReport(0, 0));
}

TEST_F(WorkAreasTest, EmptyTable) {
  UseTable("EMPTY");
  GoTop();
  // An empty table is at its end straight after GoTop, with record number 0, so the usual walking
  // loop runs zero times.
  EXPECT_EQ(RecordNumber(), 0);
  EXPECT_TRUE(AtEnd());
  SkipRecords(1);
  EXPECT_TRUE(AtEnd());
}

TEST_F(WorkAreasTest, TableErrorsGoToTheErrorHook) {
  // Default: the program ends with the error's code.
  EXPECT_EQ(RunErrorOf([] { UseTable("NOSUCH"); }), ErrorReport(dos::kFileNotFound, kCtxTableOpen));
  // Without a hook the error leaves UseTable early and the area stays empty. With a hook, as
  // below, UseTable returns and the area holds a table without records.
  EXPECT_EQ(CurrentTable(), nullptr);
  test::WriteFile(dir.File("JUNK.DBF"), "this is not a table at all, not even nearly");
  EXPECT_EQ(RunErrorOf([] { UseTable("JUNK"); }).first, kErrNotATable);

  std::vector<ErrorReport> hooked;
  SetErrorHook([&](uint16_t code, uint16_t context) { hooked.emplace_back(code, context); });
  UseTable("NOSUCH");
  ASSERT_NE(CurrentTable(), nullptr);  // a refused table is an empty one
  GoTop();
  EXPECT_TRUE(AtEnd());
  EXPECT_EQ(FieldText("NAME"), "");
  UseTable("ART");
  GoTop();
  // NAME is a character field, so reading it as a number and loading it as a memo add one report
  // each. GoTop and FieldText on the refused table added none.
  FieldNumber("NAME");
  MemoLoad("NAME");
  EXPECT_EQ(hooked, (std::vector<ErrorReport>{{dos::kFileNotFound, kCtxTableOpen},
                                              {kErrWrongFieldType, kCtxField},
                                              {kErrWrongFieldType, kCtxLoadMemo}}));
  // Memo file failures are the table's too.
  hooked.clear();
  std::remove(dir.File("ART.DBT").c_str());
  UseTable("ART");
  EXPECT_EQ(hooked, (std::vector<ErrorReport>{{dos::kFileNotFound, kCtxMemoMissing}, {dos::kFileNotFound, kCtxReset}}));
}

TEST_F(WorkAreasTest, PerTableHooksAndTheStatusHook) {
  UseTable("ART");
  AreaTable* table = CurrentTable();
  // GoTop and SkipRecords pass over records the filter refuses. The others keep their own numbers,
  // so the walk gives 1 and 3.
  table->SetFilterHook([](AreaTable& t) { return TrimTrailing(t.GetText("NAME")) != "two"; });
  std::vector<int32_t> records;
  for (GoTop(); !AtEnd(); SkipRecords(1)) records.push_back(RecordNumber());
  EXPECT_EQ(records, (std::vector<int32_t>{1, 3}));

  // Returning false hands the expression on to the table's own parser, which is how "NAME" still
  // works below.
  table->SetKeyParseHook([](std::string_view expression, KeyDescriptor& key) {
    if (expression != "SPECIAL") return false;
    key = KeyDescriptor{};
    key.length = 3;
    return true;
  });
  // Length 3 marks the key made by the parse hook. The key for NAME is 6 long, so this hook
  // declines it and the table builds "one" padded to 6.
  table->SetKeyBuildHook([](const KeyDescriptor& key, std::string& text) {
    if (key.length != 3) return false;
    text = "abc";
    return true;
  });
  KeyDescriptor key;
  table->ParseKey("SPECIAL", key);
  EXPECT_EQ(table->BuildKey(key), "abc");
  table->ParseKey("NAME", key);
  // The walk above ended past the last record, so a record has to be read before a key is built
  // from its fields.
  table->GoTo(1);
  EXPECT_EQ(table->BuildKey(key), "one   ");

  std::vector<int32_t> events;
  SetStatusHook([&](int32_t a, int32_t b, int32_t c) { events.insert(events.end(), {a, b, c}); });
  table->StatusEvent(1, -2, 3);
  EXPECT_EQ(events, (std::vector<int32_t>{1, -2, 3}));
}

TEST_F(WorkAreasTest, ExitStepClosesEveryAreaWritingPendingHeaders) {
  EXPECT_TRUE(HasExitStep("engine.areas"));
  EXPECT_TRUE(HasExitStep("engine.files"));
  // A header that counts no records, as another writer may leave it.
  std::string art = ReadFile(dir.File("ART.DBF"));
  // Bytes 4 to 7 of the header hold the record count, low byte first. Only these four are
  // replaced, so the file keeps its length and its three records.
  test::WriteFile(dir.File("ART.DBF"), art.substr(0, 4) + test::Le32(0) + art.substr(8));
  // In a child, so that the exit steps of this test program stay in place.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    // An exception must not leave this block, or the child would go on running the test program as
    // a second copy. It becomes exit code 1, and an area still open becomes 2.
    try {
      SelectArea(2);
      UseTable("ART");
      GoTop();
      CurrentTable()->LockRecord();  // a lock still held at the end
      CurrentTable()->ReleaseLock();
      CurrentTable()->SaveRecord();  // the header is now out of date
      SelectArea(7);
      UseTable("EMPTY");
      RunExitSteps();
      code = CurrentTable() == nullptr && AreaTableAt(2) == nullptr ? 0 : 2;
    } catch (...) {
      code = 1;
    }
    // Ends the child without unwinding or exit handlers, so the fixture and its folder are left to
    // the parent.
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Read only after the child has ended: the count set to 0 above is 3 again, so closing the area
  // wrote the header.
  EXPECT_EQ(Le32At(ReadFile(dir.File("ART.DBF")), 4), 3u);
}

}  // namespace
}  // namespace kade
