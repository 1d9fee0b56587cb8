// The import on real files: tables built from import texts, replaced only when complete,
// byte for byte what building in place gives, and readable by another dBase reader.
#include "articles/import.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "articles/layout.h"
#include "articles/listing.h"
#include "common/refusal.h"
#include "engine/convert.h"
#include "engine/dbftable.h"
#include "engine/uniquename.h"
#include "platform/runtime/runtime.h"
#include "tests/support/test_support.h"

namespace kade {
namespace {

namespace fs = std::filesystem;

// Shared fixture. Each test works in its own temporary folder, made the current directory, so bare
// names such as "DBF001" passed to the import land there, while dir_.File() gives the same file's
// path for direct checks. The clock behind unique names is swapped for one that starts at a fixed
// time, so record identifiers can be repeated when a test resets it.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUniqueClock(&clock_);
    dir_.ChangeInto();
  }
  // Takes the test clock out again: SetUniqueClock was given the address of a fixture member,
  // which ends with the fixture and must not stay registered for the next test.
  void TearDown() override { SetUniqueClock(nullptr); }

  void Write(const std::string& name, std::string_view text) { test::WriteFile(dir_.File(name), text); }
  // Names of all entries in the folder, links, pipes and subfolders included. They are sorted
  // because directory_iterator gives no fixed order and the tests compare against exact lists; a
  // leftover aside file therefore shows up as an extra name.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Starts at 10:00 on 7 March 1995, set by a lambda run in place because DateTime is filled field
  // by field.
  AdvancingClock clock_{[] {
    dos::DateTime t;
    t.year = 1995;
    t.month = 3;
    t.day = 7;
    t.hour = 10;
    return t;
  }()};
  test::TempDir dir_;
  JobProgress quiet_;
};

// One record as the tests compare it. Text fields are held without trailing blanks, except
// recordId, which keeps its stored width. In numbers, indexes 0 to 2 are the buy prices and 3 to 7
// the transfers.
struct Row {
  std::string recType, item, sellPrice, gifName, articleNo, valuta, kadeType, recordId;
  double tax, warranty, storage;
  std::vector<double> numbers;  // BUY_PRICE1..3, TRANSFER1..5
  std::vector<std::string> memo;
};

// Reads a whole table through DbfTable, from the first record until AtEnd, so an empty table gives
// an empty vector. Open throws nothing away for the tests to catch: an error here surfaces as a
// failed test.
std::vector<Row> ReadTable(const std::string& name) {
  DbfTable table(name);
  table.Open();
  std::vector<Row> rows;
  for (table.GoTo(kMoveFirst); !table.AtEnd(); table.SkipRecords(1)) {
    Row r;
    r.recType = TrimTrailing(table.GetText(field::kRecType));
    r.item = TrimTrailing(table.GetText(field::kItem));
    r.sellPrice = TrimTrailing(table.GetText(field::kSellPrice));
    r.gifName = TrimTrailing(table.GetText(field::kGifName));
    r.articleNo = TrimTrailing(table.GetText(field::kArticleNo));
    r.valuta = TrimTrailing(table.GetText(field::kValuta));
    r.kadeType = TrimTrailing(table.GetText(field::kKadeType));
    // Left untrimmed on purpose: the tests check that the identifier fills 8 characters and is not
    // blank, which trimming would hide.
    r.recordId = table.GetText(field::kRecordId);
    r.tax = table.GetNumber(field::kTax);
    r.warranty = table.GetNumber(field::kWarranty);
    r.storage = table.GetNumber(field::kStorage);
    for (auto f : field::kBuyPrice) r.numbers.push_back(table.GetNumber(f));
    for (auto f : field::kTransfer) r.numbers.push_back(table.GetNumber(f));
    // The memo belongs to the current record, so it is loaded again after each move and before its
    // lines are asked for. Memo lines are numbered from 1.
    table.LoadMemo(field::kArticle);
    for (int i = 1; i <= table.MemoLineCount(); ++i) r.memo.push_back(table.MemoLine(i));
    rows.push_back(r);
  }
  return rows;
}

// One record that uses key lines both before its text lines and after them. It pins down where
// each line goes: the first three plain lines become RECTYPE, ITEM and SELL_PRICE, further ones
// the memo, and a lone @ ends the record.
TEST_F(ImportTest, TheExampleRecordOnARealFile) {
  Write("DBF001.TXT",
        "@NO_TAX\r\n@VALUTA=$\r\n@KADETYPE=PICKLIST\r\nDISKS\r\nFloppy disks\r\n12.50\r\n"
        "Box of ten disks\r\nLabels included\r\n@STORAGE=40\r\n@ARTICLENO=FD-10\r\n@\r\n");
  TableReport report = ImportTextFile("DBF001", quiet_);
  EXPECT_EQ(report.records, 1u);
  auto rows = ReadTable("DBF001");
  ASSERT_EQ(rows.size(), 1u);
  const Row& r = rows[0];
  EXPECT_EQ(r.recType, "DISKS");
  EXPECT_EQ(r.item, "Floppy disks");
  EXPECT_EQ(r.sellPrice, "12.50");
  EXPECT_EQ(r.memo, (std::vector<std::string>{"Box of ten disks", "Labels included"}));
  // @NO_TAX is stored as -1, while the warranty, for which no key was given, is 0. The two values
  // must stay distinct.
  EXPECT_EQ(r.tax, -1);
  EXPECT_EQ(r.warranty, 0);
  EXPECT_EQ(r.valuta, "$");
  EXPECT_EQ(r.kadeType, "PICKLIST");
  EXPECT_EQ(r.storage, 40);
  EXPECT_EQ(r.articleNo, "FD-10");
  EXPECT_EQ(r.gifName, "");
  // Defaults when no key sets them: the three buy prices are 0 and the five transfers are -1.
  EXPECT_EQ(r.numbers, (std::vector<double>{0, 0, 0, -1, -1, -1, -1, -1}));
  EXPECT_EQ(r.recordId.size(), 8u);
  EXPECT_NE(r.recordId, "        ");

  // The layout: 20 fields in order, with their types, lengths and decimals.
  DbfTable table("DBF001");
  ASSERT_EQ(table.FieldCount(), kArticleFieldCount);
  // DbfTable numbers its fields from 1 and kArticleFields from 0, hence the i + 1 on one side
  // only.
  for (int i = 0; i < kArticleFieldCount; ++i) {
    const ArticleField& f = kArticleFields[size_t(i)];
    // A dBase field name holds at most 10 characters, so a longer name in the layout is compared
    // by its first 10.
    EXPECT_EQ(table.FieldName(i + 1), std::string(f.name).substr(0, 10));
    EXPECT_EQ(table.FieldType(i + 1), f.type);
    EXPECT_EQ(table.FieldLength(i + 1), f.length);
    EXPECT_EQ(table.FieldDecimals(i + 1), f.decimals);
  }
  // 0x83 is the dBase III version byte for a table that has a memo file.
  EXPECT_EQ(table.Version(), 0x83);
}

// Key lines stated before the first record hold for the second too, though that one has no key
// lines of its own. The record identifier is the exception: it is made anew for each record and at
// each import.
TEST_F(ImportTest, CarriedKeysAndOwnRecordIds) {
  Write("DBF001.TXT",
        "@NO_TAX\r\n@VALUTA=$\r\n@KADETYPE=MEMO\r\nA\r\nFirst\r\n1.00\r\nOne\r\n@\r\n"
        "B\r\nSecond\r\n2.00\r\nTwo\r\n@\r\n");
  ImportTextFile("DBF001", quiet_);
  auto rows = ReadTable("DBF001");
  ASSERT_EQ(rows.size(), 2u);
  for (const Row& r : rows) {
    EXPECT_EQ(r.tax, -1);
    EXPECT_EQ(r.valuta, "$");
    EXPECT_EQ(r.kadeType, "MEMO");
  }
  EXPECT_NE(rows[0].recordId, rows[1].recordId);

  // Importing again gives the same records with new identifiers.
  ImportTextFile("DBF001", quiet_);
  auto again = ReadTable("DBF001");
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1].memo, rows[1].memo);
  EXPECT_EQ(again[1].recType, rows[1].recType);
  // The set drops duplicates, so a size of 4 proves that no identifier repeats, either within one
  // import or between the two.
  std::set<std::string> ids{rows[0].recordId, rows[1].recordId, again[0].recordId, again[1].recordId};
  EXPECT_EQ(ids.size(), 4u);
}

// Edge cases of record boundaries. A lone @ ends a record even if only key lines came before it,
// so DBF003 gives two. Lines at the end of the text with no @ after them make no record, so DBF004
// gives one of its two. An empty text gives a table with no records.
TEST_F(ImportTest, KeyLinesOnlyEmptyTextsAndMissingEndLine) {
  Write("DBF003.TXT", "@TAX=5\r\n@\r\n@STORAGE=2\r\n@\r\n");
  Write("DBF004.TXT", "A\r\nB\r\n1\r\nText\r\n@\r\nC\r\nD\r\n2\r\nNo end line\r\n");
  Write("DBF005.TXT", "");
  // DBF005 had records before; the empty text recreates it empty.
  Write("DBF005.TXT.old", "");
  Write("DBF005.TXT", "X\r\nY\r\n1\r\n@\r\n");
  ImportTextFile("DBF005", quiet_);
  // Makes sure there is a record to lose; otherwise the zero count further down would not prove
  // that the table was recreated.
  ASSERT_EQ(ReadTable("DBF005").size(), 1u);
  Write("DBF005.TXT", "");
  // DBF01.TXT and DBFABC.TXT are not the door's texts.
  Write("DBF01.TXT", "A\r\nB\r\n1\r\n@\r\n");
  Write("DBFABC.TXT", "A\r\nB\r\n1\r\n@\r\n");

  // The count is of texts imported, not of records: DBF003, DBF004 and DBF005. The empty text
  // counts, the two names without three digits do not.
  EXPECT_EQ(ImportAllTextFiles(quiet_), 3u);
  auto keysOnly = ReadTable("DBF003");
  ASSERT_EQ(keysOnly.size(), 2u);
  EXPECT_EQ(keysOnly[0].recType, "");
  // TAX was set in the first record only and is carried into the second, next to the STORAGE given
  // there.
  EXPECT_EQ(keysOnly[1].tax, 5);
  EXPECT_EQ(keysOnly[1].storage, 2);
  EXPECT_EQ(ReadTable("DBF004").size(), 1u);
  EXPECT_EQ(ReadTable("DBF005").size(), 0u);
  // 20 fields at 32 bytes each plus 34 make 674 bytes. A record still in the file would make it
  // longer.
  EXPECT_EQ(test::ReadFile(dir_.File("DBF005.DBF")).size(), 32u * 20 + 34);
  EXPECT_FALSE(test::Exists(dir_.File("DBF01.DBF")));
  EXPECT_FALSE(test::Exists(dir_.File("DBFABC.DBF")));
}

// Builds the same text twice, once with ImportTextFile and once straight under the final name with
// BuildArticleTable, in separate folders. Equal bytes show that the way through aside files leaves
// no trace in the result.
TEST_F(ImportTest, AsideBuildIsByteForByteTheInPlaceBuild) {
  std::string text = test::ReadFile(test::SourceDir() + "/tests/data/articles/list/DBF001.TXT");
  Write("DBF001.TXT", text);
  test::TempDir other;
  test::WriteFile(other.File("DBF001.TXT"), text);

  // Both builds must start from the same clock time, since the record identifiers are part of the
  // compared bytes. Without the resets the tables would differ there alone.
  clock_.Reset();
  ImportTextFile("DBF001", quiet_);
  EXPECT_EQ(Files(), (std::vector<std::string>{"DBF001.DBF", "DBF001.DBT", "DBF001.TXT"}));

  clock_.Reset();
  // BuildArticleTable gets relative names, so the second folder has to be the current one to keep
  // this build away from the first.
  other.ChangeInto();
  BuildArticleTable("DBF001.TXT", "DBF001", "DBF001", quiet_);
  EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBF")), test::ReadFile(other.File("DBF001.DBF")));
  // The table name stands in bytes 8 to 15 of the memo file, filled up with zero bytes. It has to
  // be DBF001 even though the import builds under an aside name. The expected string needs its
  // explicit length of 8, as it would otherwise end at the first zero byte.
  std::string memo = test::ReadFile(dir_.File("DBF001.DBT"));
  EXPECT_EQ(memo, test::ReadFile(other.File("DBF001.DBT")));
  EXPECT_EQ(memo.substr(8, 8), std::string("DBF001\0\0", 8));
  // Goes back before the second folder's TempDir ends, so that the process is not left in a folder
  // that is going away.
  dir_.ChangeInto();
}

// Lower-case files are found as the text, table and memo of DBF001, and the new files take over
// the spelling of the old ones instead of appearing beside them in upper case. The old table and
// memo are plain words, so replacing them cannot depend on their being readable tables.
TEST_F(ImportTest, NamesAreCaseBlindAndKeepTheirSpelling) {
  Write("dbf001.txt", "A\r\nB\r\n1\r\nOld\r\n@\r\n");
  Write("dbf001.dbf", "an old table");
  Write("dbf001.dbt", "an old memo");
  EXPECT_EQ(ImportAllTextFiles(quiet_), 1u);
  EXPECT_EQ(Files(), (std::vector<std::string>{"dbf001.dbf", "dbf001.dbt", "dbf001.txt"}));
  EXPECT_EQ(ReadTable("DBF001").size(), 1u);
}

// A progress that fails on a given record, as a kill or a full disk would.
class FailingProgress : public JobProgress {
 public:
  explicit FailingProgress(uint32_t at) : at_(at) {}
  // Throws out of the middle of the build, through the import and up to the test. The error comes
  // after record number at_ is reported, so with 2 one record has passed and a second has just
  // been done.
  void RecordDone(uint32_t n) override {
    if (n == at_) RaiseRunError(101);
  }

 private:
  uint32_t at_;
};

// Three ways an import can fail after a good one, checked in turn against the same saved bytes.
// The error code must reach the caller: 101 from the progress, 2 for a text not found and 5 for
// access denied.
TEST_F(ImportTest, OldTableSurvivesMissingTextFailureAndReadOnlyTarget) {
  Write("DBF001.TXT", "A\r\nB\r\n1\r\nOld\r\n@\r\n");
  ImportTextFile("DBF001", quiet_);
  std::string oldTable = test::ReadFile(dir_.File("DBF001.DBF"));
  std::string oldMemo = test::ReadFile(dir_.File("DBF001.DBT"));
  // Run after each failure: table and memo must equal the first import byte for byte, and no name
  // starting with ~ may remain from the abandoned build.
  auto unchanged = [&] {
    EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBF")), oldTable);
    EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBT")), oldMemo);
    for (const std::string& f : Files()) EXPECT_NE(f[0], '~') << f;
  };

  // A failure half-way.
  Write("DBF001.TXT", "A\r\nB\r\n1\r\nNew 1\r\n@\r\nC\r\nD\r\n2\r\nNew 2\r\n@\r\nE\r\nF\r\n3\r\n@\r\n");
  FailingProgress failing(2);
  try {
    ImportTextFile("DBF001", failing);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 101);
  }
  unchanged();

  // A missing text.
  fs::remove(dir_.File("DBF001.TXT"));
  try {
    ImportTextFile("DBF001", quiet_);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 2);
  }
  unchanged();

  // A table without write permission is not replaced.
  Write("DBF001.TXT", "A\r\nB\r\n1\r\nNew\r\n@\r\n");
  // On POSIX systems a file can be renamed over one that is not writable, as only the folder's
  // permission counts. The refusal with code 5 therefore has to come from the import looking at
  // the old table itself.
  fs::permissions(dir_.File("DBF001.DBF"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  try {
    ImportTextFile("DBF001", quiet_);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  unchanged();
}

// A progress that asks the import to stop after a given record, as the dialog does when
// the sysop presses Esc.
class StoppingProgress : public JobProgress {
 public:
  explicit StoppingProgress(uint32_t at) : at_(at) {}
  void RecordDone(uint32_t n) override { last_ = n; }
  // Stays true once the count has reached at_, and turns false again only if a later report gives
  // a lower number. A limit of 0 would ask for a stop before the first record.
  bool Cancelled() override { return last_ >= at_; }

 private:
  uint32_t at_, last_ = 0;
};

// A stop is not an error: ImportAllTextFiles returns normally with the number of complete imports,
// and ImportTextFile returns a report marked as stopped. In neither case may a partly built table
// replace the old one.
TEST_F(ImportTest, StoppedImportKeepsEveryOldTableAndLeavesNoAsideFiles) {
  Write("DBF001.TXT", "A\r\nB\r\n1\r\nOld 1\r\n@\r\n");
  Write("DBF002.TXT", "A\r\nB\r\n1\r\nOld 2\r\n@\r\n");
  ASSERT_EQ(ImportAllTextFiles(quiet_), 2u);
  const std::vector<std::string> before = {
      test::ReadFile(dir_.File("DBF001.DBF")), test::ReadFile(dir_.File("DBF001.DBT")),
      test::ReadFile(dir_.File("DBF002.DBF")), test::ReadFile(dir_.File("DBF002.DBT"))};
  std::string many;
  // 50 records, well above the limits of 10 and 3 used below, so the stop falls inside the first
  // text and not after its end.
  for (int i = 0; i < 50; ++i) many += "A\r\nB\r\n1\r\nNew " + std::to_string(i) + "\r\n@\r\n";
  Write("DBF001.TXT", many);
  Write("DBF002.TXT", many);

  StoppingProgress stopping(10);
  EXPECT_EQ(ImportAllTextFiles(stopping), 0u) << "nothing was imported completely";
  EXPECT_EQ(
      (std::vector<std::string>{test::ReadFile(dir_.File("DBF001.DBF")), test::ReadFile(dir_.File("DBF001.DBT")),
                                test::ReadFile(dir_.File("DBF002.DBF")), test::ReadFile(dir_.File("DBF002.DBT"))}),
      before);
  // An exact list, so aside files of the stopped text would be noticed as well as a missing table.
  EXPECT_EQ(Files(), (std::vector<std::string>{"DBF001.DBF", "DBF001.DBT", "DBF001.TXT", "DBF002.DBF", "DBF002.DBT",
                                               "DBF002.TXT"}));
  StoppingProgress single(3);
  TableReport report = ImportTextFile("DBF002", single);
  EXPECT_TRUE(report.stopped);
  // The report counts the records read up to the stop, although none of them reached the table in
  // place.
  EXPECT_EQ(report.records, 3u);
  // Index 2 is DBF002.DBF in the order the contents were saved above.
  EXPECT_EQ(test::ReadFile(dir_.File("DBF002.DBF")), before[2]);
}

// Checks the table with a reader that shares no code with the import. The second record leaves out
// most keys, which shows what is carried (VALUTA, KADETYPE) and what goes back to its default
// (STORAGE, GIFNAME, ARTICLENO, buy prices and transfers).
TEST_F(ImportTest, ImportedTablesReadTheSameInDbfread) {
  const char* python = "/usr/bin/python3";
  // The module is tried first, so a machine without it skips the test instead of failing it.
  if (std::system((std::string(python) + " -c 'import dbfread' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-dbfread is not installed";
  Write("DBF001.TXT",
        "@TAX=17.5\r\n@WARRANTY=24\r\n@VALUTA=$\r\n@KADETYPE=MEMO\r\nDISKS\r\nFloppy disks\r\n12.50\r\n"
        "Box of ten\r\nLabels included\r\n@STORAGE=40\r\n@TRANSFER2=0\r\n@BUY_PRICE1=7.25\r\n"
        "@ARTICLENO=FD-10\r\n@GIFNAME=DISKS.GIF\r\n@\r\n@NO_TAX\r\n@NO_WARRANTY\r\nCABLES\r\n\r\n4.00\r\n@\r\n");
  ImportTextFile("DBF001", quiet_);
  auto rows = ReadTable("DBF001");
  ASSERT_EQ(rows.size(), 2u);
  // Printing with repr keeps text and numbers apart: the sell price comes out as '12.50' with
  // quotes because it is a text field, the tax as plain 17.5. Strict decoding makes a byte that
  // cannot be decoded an error.
  Write("dump.py",
        "import dbfread\n"
        "t = dbfread.DBF('DBF001.DBF', encoding='cp437', char_decode_errors='strict')\n"
        "print(','.join(t.field_names))\n"
        "for r in t:\n"
        "    print('|'.join(repr(r[f]) for f in t.field_names))\n");
  // Error output goes into the same file, so that a failing script's message can be shown by the
  // assertion below.
  std::string cmd = std::string(python) + " dump.py > dump.txt 2>&1";
  int rc = std::system(cmd.c_str());
  ASSERT_EQ(rc, 0) << test::ReadFile(dir_.File("dump.txt"));
  // Worth noting in the values: @TRANSFER2=0 gives 0.0 while the untouched transfers give -1.0,
  // @NO_WARRANTY gives -1, the empty ITEM line gives an empty string, and a record without text
  // lines has None as its memo.
  std::string expected =
      "ARTICLE,RECTYPE,ITEM,BUY_PRICE1,BUY_PRICE2,BUY_PRICE3,TRANSFER1,TRANSFER2,TRANSFER3,"
      "TRANSFER4,TRANSFER5,GIFNAME,ARTICLENO,WARRANTY,SELL_PRICE,STORAGE,TAX,VALUTA,KADETYPE,"
      "RECORD_ID\n"
      "'Box of ten\\r\\nLabels included\\r\\n'|'DISKS'|'Floppy disks'|7.25|0.0|0.0|-1.0|0.0|-1.0|-1.0|"
      "-1.0|'DISKS.GIF'|'FD-10'|24|'12.50'|40|17.5|'$'|'MEMO'|'" +
      rows[0].recordId +
      "'\n"
      "None|'CABLES'|''|0.0|0.0|0.0|-1.0|-1.0|-1.0|-1.0|-1.0|''|''|-1|'4.00'|0|-1.0|'$'|'MEMO'|'" +
      rows[1].recordId + "'\n";
  EXPECT_EQ(test::ReadFile(dir_.File("dump.txt")), expected);
}

// Remarks a job makes on the folder, kept for the tests.
class NoticeRecorder : public JobProgress {
 public:
  // Copies the text into a string of its own, as a string_view does not keep the characters alive
  // after the call.
  void Notice(std::string_view text) override { notices.emplace_back(text); }
  // Stores the finished line, file name included, so tests compare the wording a user would read.
  void Finding(std::string_view file, const ImportFinding& finding) override {
    findings.push_back(FindingLine(file, finding));
  }
  std::vector<std::string> notices, findings;
};

// Runs `job`, which must be refused; gives the sentence ("" and a failure otherwise).
template <typename Job>
std::string Refusal(Job job) {
  // A run-time error counts as a failure here, because a refusal must come with a sentence for the
  // user. ADD_FAILURE does not end the test, so the caller goes on with an empty string and its
  // own searches in the sentence fail too.
  try {
    job();
  } catch (const JobRefused& refused) {
    return refused.sentence();
  } catch (const RunError& e) {
    ADD_FAILURE() << "run-time error " << e.code() << " instead of a refusal";
    return "";
  }
  ADD_FAILURE() << "not refused";
  return "";
}

// Whatever sits at an aside name, the import writes through none of it: a link to a file
// outside the folder, a link that points nowhere, a folder, a pipe. A regular leftover of
// a killed build is removed and built anew.
TEST_F(ImportTest, NothingAtAnAsideNameIsWrittenThroughOrMovedIntoPlace) {
  test::TempDir outside;
  const std::string victim = outside.File("victim"), nowhere = outside.File("nowhere");
  // One thing planted at an aside name: plant creates it at the given path, and refused tells
  // whether the import must give up or may clear it away.
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
    bool refused;
  };
  const Case cases[] = {
      {"a link to a file", [&](const std::string& at) { fs::create_symlink(victim, at); }, true},
      {"a link to nothing", [&](const std::string& at) { fs::create_symlink(nowhere, at); }, true},
      {"a folder", [&](const std::string& at) { fs::create_directory(at); }, true},
      {"a pipe", [&](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, true},
      {"a leftover", [&](const std::string& at) { test::WriteFile(at, "half a table"); }, false},
  };
  Write("DBF001.TXT", "A\r\nB\r\n1\r\nOld\r\n@\r\n");
  ImportTextFile("DBF001", quiet_);
  Write("DBF001.TXT", "A\r\nB\r\n1\r\nNew\r\n@\r\n");
  // Both aside names are tried with each of the five cases, since table and memo are separate
  // files and each could be written through.
  for (const char* aside : {"~DBF001.DBF", "~DBF001.DBT"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + aside);
      // Written afresh in each round, so damage done in one round is not reported again in the
      // next.
      test::WriteFile(victim, "precious");
      // Read anew in each round because the leftover case replaces the table: the rounds for the
      // second aside name start from the "New" table, not from "Old".
      const std::string oldTable = test::ReadFile(dir_.File("DBF001.DBF")),
                        oldMemo = test::ReadFile(dir_.File("DBF001.DBT"));
      c.plant(dir_.File(aside));
      if (c.refused) {
        std::string sentence = Refusal([&] { ImportTextFile("DBF001", quiet_); });
        EXPECT_NE(sentence.find(std::string(aside) + " is "), std::string::npos) << sentence;
        EXPECT_NE(sentence.find("DBF001 was left as it was"), std::string::npos) << sentence;
        EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBF")), oldTable);
        EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBT")), oldMemo);
        // fs::exists follows links and says false for one that points nowhere, so the link itself
        // is asked for first.
        EXPECT_TRUE(fs::is_symlink(dir_.File(aside)) || fs::exists(dir_.File(aside))) << "left as it was";
        // Removes a link and not its target, and clears the name for the next case.
        fs::remove(dir_.File(aside));
      } else {
        ImportTextFile("DBF001", quiet_);
        EXPECT_EQ(ReadTable("DBF001").at(0).memo, std::vector<std::string>{"New"});
      }
      EXPECT_EQ(test::ReadFile(victim), "precious");
      // Opening the dangling link for writing would have created this file outside the folder.
      EXPECT_FALSE(fs::exists(nowhere));
      EXPECT_EQ(Files(), (std::vector<std::string>{"DBF001.DBF", "DBF001.DBT", "DBF001.TXT"}));
      // symlink_status does not follow links, so a link moved into place would be caught here even
      // if it led to a regular file.
      for (const char* table : {"DBF001.DBF", "DBF001.DBT"})
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_.File(table))));
    }
  }
}

// The files a stopped import leaves between marking the new table complete and moving it
// in: the next import or listing finishes the move before it reads a table, or refuses.
TEST_F(ImportTest, AMoveStoppedHalfWayIsFinishedOrRefusedByTheNextJob) {
  // The new table and memo are built in a folder of their own, so that their real bytes can be
  // planted below in whatever state a stopped move could leave.
  test::TempDir built;
  test::WriteFile(built.File("DBF001.TXT"), "@KADETYPE=MEMO\r\nA\r\nB\r\n1\r\nNew line\r\n@\r\n");
  built.ChangeInto();
  ImportTextFile("DBF001", quiet_);
  const std::string newTable = test::ReadFile(built.File("DBF001.DBF")),
                    newMemo = test::ReadFile(built.File("DBF001.DBT"));
  dir_.ChangeInto();

  // The move puts the memo in place first and the table last, with the complete table waiting as
  // ~DBF001.NEW. The first two states can be finished. The others cannot: the memo is under
  // neither name, or what sits at the .NEW name is a link, a folder or a pipe instead of a file.
  enum Stop { kMemoMoved, kNothingMoved, kMemoLost, kLinkedTable, kFolderAtNew, kPipeAtNew };
  enum Next { kList, kImport };
  for (Next next : {kList, kImport}) {
    for (Stop stop : {kMemoMoved, kNothingMoved, kMemoLost, kLinkedTable, kFolderAtNew, kPipeAtNew}) {
      SCOPED_TRACE(std::to_string(next) + "/" + std::to_string(stop));
      // Clears what the previous state left; remove_all also handles the folder planted by
      // kFolderAtNew.
      for (const std::string& f : Files()) fs::remove_all(dir_.File(f));
      Write("DBF001.TXT", "@KADETYPE=MEMO\r\nA\r\nB\r\n1\r\nOld line\r\n@\r\n");
      ImportTextFile("DBF001", quiet_);
      fs::remove(dir_.File("DBF001.TXT"));  // the next job must not simply build the table anew
      const std::string oldTable = test::ReadFile(dir_.File("DBF001.DBF"));
      switch (stop) {
        case kMemoMoved:
          Write("DBF001.DBT", newMemo);
          Write("~DBF001.NEW", newTable);
          break;
        case kNothingMoved:
          Write("~DBF001.DBT", newMemo);
          Write("~DBF001.NEW", newTable);
          break;
        case kMemoLost:
          // With the old memo gone and no ~DBF001.DBT, the new table would point into a memo that
          // does not exist.
          fs::remove(dir_.File("DBF001.DBT"));
          Write("~DBF001.NEW", newTable);
          break;
        case kLinkedTable:
          Write("DBF001.DBT", newMemo);
          Write("elsewhere", newTable);
          fs::create_symlink(dir_.File("elsewhere"), dir_.File("~DBF001.NEW"));
          break;
        case kFolderAtNew:
          Write("DBF001.DBT", newMemo);
          fs::create_directory(dir_.File("~DBF001.NEW"));
          break;
        case kPipeAtNew:
          Write("DBF001.DBT", newMemo);
          ASSERT_EQ(mkfifo(dir_.File("~DBF001.NEW").c_str(), 0600), 0);
          break;
      }
      NoticeRecorder progress;
      auto job = [&] {
        if (next == kList) {
          ListAllDatabases([](uint16_t) { return std::string("x"); }, progress, dos::Now());
        } else {
          // Gives the import a text to work on, as the one for DBF001 was removed. In the refused
          // states it also shows that the refusal comes before any table is built.
          Write("DBF002.TXT", "A\r\nB\r\n1\r\nOther\r\n@\r\n");
          ImportAllTextFiles(progress);
        }
      };
      // Both can be finished, and must end with the same two files whichever step the move had
      // reached.
      if (stop == kMemoMoved || stop == kNothingMoved) {
        job();
        EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBF")), newTable);
        EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBT")), newMemo);
        ASSERT_EQ(progress.notices.size(), 1u);
        EXPECT_NE(progress.notices[0].find("finished moving the new DBF001 into place"), std::string::npos);
        if (next == kList) {
          // The memo line of the new table is in the list, so the move was finished before the
          // listing read the table and not after.
          EXPECT_NE(test::ReadFile(dir_.File("KADELST.TXT")).find("New line"), std::string::npos);
        }
        for (const std::string& f : Files()) EXPECT_NE(f[0], '~') << f;
      } else {
        std::string sentence = Refusal(job);
        EXPECT_NE(sentence.find("an import of DBF001 was stopped"), std::string::npos) << sentence;
        EXPECT_NE(sentence.find("import DBF001 again"), std::string::npos) << sentence;
        // Only the table is compared, since several of these states replace or remove the old memo
        // themselves.
        EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBF")), oldTable);
        EXPECT_FALSE(test::Exists(dir_.File("KADELST.TXT")));
        EXPECT_FALSE(test::Exists(dir_.File("DBF002.DBF")));
      }
    }
  }
}

// While the door holds the old table's whole-file lock, or a record lock inside it, the
// import does not move its new table into place: that table is left as it was and named,
// the other tables are imported all the same, and the next import replaces it.
TEST_F(ImportTest, ATableTheDoorKeepsLockedIsLeftAsItWasAndTheOthersImported) {
  Write("DBF001.TXT", "A\r\nB\r\n1\r\nOld 1\r\n@\r\n");
  Write("DBF002.TXT", "A\r\nB\r\n1\r\nOld 2\r\n@\r\n");
  ASSERT_EQ(ImportAllTextFiles(quiet_), 2u);
  // A region of the table file the door locks: the whole range starting at kLockBase, or 20 bytes
  // that begin 400 past it. Either one must hold the import back.
  struct Case {
    const char* what;
    uint32_t offset, length;
  } cases[] = {{"whole file", kLockBase, kLockBase - 1}, {"a record", kLockBase + 400, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string oldTable = test::ReadFile(dir_.File("DBF001.DBF")),
                      oldMemo = test::ReadFile(dir_.File("DBF001.DBT"));
    // The case name goes into the text so that each round's records differ from the last one's; a
    // table wrongly replaced, or not replaced, cannot look right by chance.
    Write("DBF001.TXT", std::string("A\r\nB\r\n1\r\nNew 1 ") + c.what + "\r\n@\r\n");
    Write("DBF002.TXT", std::string("A\r\nB\r\n1\r\nNew 2 ") + c.what + "\r\n@\r\n");
    int door = 0;
    ASSERT_EQ(dos::Open("DBF001.DBF", 0x42, door), 0);
    ASSERT_EQ(dos::LockRegion(door, c.offset, c.length), 0);
    try {
      // The refusal is thrown only after the other texts were handled, which is why it can carry
      // the count of 1 and why DBF002 already holds its new record below.
      ImportAllTextFiles(quiet_);
      ADD_FAILURE() << "no refusal";
    } catch (const TableLocked& locked) {
      EXPECT_EQ(locked.table(), "DBF001");
      EXPECT_EQ(locked.imported(), 1u);
      EXPECT_NE(locked.sentence().find("DBF001 is locked by another program"), std::string::npos) << locked.sentence();
      EXPECT_NE(locked.sentence().find("1 other import text was imported"), std::string::npos) << locked.sentence();
    }
    EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBF")), oldTable);
    EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBT")), oldMemo);
    EXPECT_EQ(ReadTable("DBF002")[0].memo, std::vector<std::string>{std::string("New 2 ") + c.what});
    for (const std::string& f : Files()) EXPECT_NE(f[0], '~') << f;
    // Closing the file gives up the lock, after which the same text goes in without further steps.
    dos::Close(door);
    ImportTextFile("DBF001", quiet_);
    EXPECT_EQ(ReadTable("DBF001")[0].memo, std::vector<std::string>{std::string("New 1 ") + c.what});
  }
}

// A replaced table keeps the owner, group and permissions of the one it replaces, so a
// door running as the BBS user still opens it after an import by root or cron.
TEST_F(ImportTest, TheNewTableKeepsTheOwnerAndModeOfTheOld) {
  Write("DBF001.TXT", "A\r\nB\r\n1\r\nOld\r\n@\r\n");
  ImportTextFile("DBF001", quiet_);
  // Only root may give a file to another user, so root uses made-up ids that differ from its own,
  // and other users fall back to their own ids, where the chown changes nothing they could not
  // set.
  const bool root = geteuid() == 0;
  const uid_t owner = root ? 4321 : geteuid();
  const gid_t group = root ? 4322 : getegid();
  for (const char* name : {"DBF001.DBF", "DBF001.DBT"}) {
    ASSERT_EQ(chown(dir_.File(name).c_str(), owner, group), 0);
    ASSERT_EQ(chmod(dir_.File(name).c_str(), 0660), 0);
  }
  ImportTextFile("DBF001", quiet_);
  for (const char* name : {"DBF001.DBF", "DBF001.DBT"}) {
    struct stat st {};
    ASSERT_EQ(stat(dir_.File(name).c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and keeps the permissions with the setuid,
    // setgid and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0660u) << name;
    EXPECT_EQ(st.st_uid, owner) << name;
    EXPECT_EQ(st.st_gid, group) << name;
  }
  EXPECT_EQ(ReadTable("DBF001").size(), 1u);
  // Comes after the checks on purpose: mode and own ids have been tested by then, and the skip
  // only reports that a foreign owner was not.
  if (!root) GTEST_SKIP() << "another owner can be given by root only: checked the mode and this user's own owner";
}

// A number is stored as the reader told: with fewer decimals where only that fits, else
// as the field keeps it, and the report holds what was told.
TEST_F(ImportTest, NumbersAreStoredAsTheReaderToldOfThem) {
  // TAX has 5 places and 2 decimals. 100.00 needs 6, so it becomes 100.0; 123456 is first cut to
  // 12345, which fits only without decimals. WARRANTY reads 3 characters, so -100 becomes -10.
  // STORAGE has no decimals, and 2.5 is rounded to 3.
  Write("DBF001.TXT",
        "@KADETYPE=MEMO\r\n@TAX=100\r\nA\r\nB\r\n1\r\nOne\r\n@\r\n@TAX=123456\r\n@WARRANTY=-100\r\nC\r\nD\r\n2\r\n"
        "Two\r\n@STORAGE=2.5\r\n@\r\n");
  TableReport report = ImportTextFile("DBF001", quiet_);
  EXPECT_EQ(report.text, "DBF001.TXT");
  std::vector<std::string> told;
  for (const ImportFinding& f : report.findings) told.push_back(FindingLine(report.text, f));
  EXPECT_EQ(told,
            (std::vector<std::string>{
                "DBF001.TXT:2: note: TAX 100 is stored as 100.0, with 1 decimal instead of 2, to fit TAX (5 places)",
                "DBF001.TXT:8: @TAX= value \"123456\" is longer than the 5 characters the key reads: read as 12345",
                "DBF001.TXT:8: note: TAX 12345 is stored as 12345, with 0 decimals instead of 2, to fit TAX (5 places)",
                "DBF001.TXT:9: @WARRANTY= value \"-100\" is longer than the 3 characters the key reads: read as -10",
                "DBF001.TXT:14: STORAGE 2.5 is rounded to 0 decimals to fit STORAGE (10 places): stored as 3"}));
  DbfTable table("DBF001");
  table.Open();
  table.GoTo(kMoveFirst);
  // The raw field text is compared, without trimming, so the number of decimals and the blanks on
  // the left are checked too, which GetNumber would not show.
  EXPECT_EQ(table.GetText(field::kTax), "100.0");
  table.SkipRecords(1);
  EXPECT_EQ(table.GetText(field::kTax), "12345");
  EXPECT_EQ(table.GetText(field::kWarranty), "-10");
  EXPECT_EQ(table.GetText(field::kStorage), "         3");
}

// Two import texts whose names differ only in case: one is imported, the other named.
// A named pipe at an import text's name is never opened (nothing could end its read): it is
// named as passed over, and its table stays as it was.
TEST_F(ImportTest, ANamedPipeAtATextsNameIsPassedOverByName) {
  Write("DBF001.TXT", "@KADETYPE=MEMO\r\nA\r\nB\r\n1\r\nText\r\n@\r\n");
  ASSERT_EQ(mkfifo(dir_.File("DBF002.TXT").c_str(), 0644), 0);
  NoticeRecorder progress;
  EXPECT_EQ(ImportAllTextFiles(progress), 1u);
  // The finding concerns the file as a whole, so its line has no line number after the name.
  EXPECT_EQ(progress.findings, std::vector<std::string>{"DBF002.TXT: not imported: it is a named pipe, not a file; "
                                                        "DBF002 was left as it was"});
  EXPECT_FALSE(test::Exists(dir_.File("DBF002.DBF")));
}

// Needs a file system that tells upper and lower case apart, so that both texts can exist. Both
// would go into the same table, and importing them in turn would silently lose the first.
TEST_F(ImportTest, ATextWhoseNameDiffersOnlyInCaseIsNamedAsSkipped) {
  Write("DBF001.TXT", "@KADETYPE=MEMO\r\nA\r\nB\r\n1\r\nUpper\r\n@\r\n");
  Write("dbf001.txt", "@KADETYPE=MEMO\r\nA\r\nB\r\n1\r\nLower\r\n@\r\n");
  NoticeRecorder progress;
  EXPECT_EQ(ImportAllTextFiles(progress), 1u);
  EXPECT_EQ(progress.findings,
            std::vector<std::string>{"dbf001.txt: not imported: its name differs only in case from DBF001.TXT, which "
                                     "is the one imported into DBF001.DBF"});
  // The memo proves which text was used, since the two are otherwise alike.
  EXPECT_EQ(ReadTable("DBF001").at(0).memo, std::vector<std::string>{"Upper"});
}

}  // namespace
}  // namespace kade
