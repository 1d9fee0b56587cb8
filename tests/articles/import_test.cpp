// The import on real files: tables built from import texts, replaced only when complete,
// byte for byte what building in place gives, and readable by another dBase reader.
#include "articles/import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "articles/layout.h"
#include "common/runtime.h"
#include "engine/convert.h"
#include "engine/dbftable.h"
#include "engine/uniquename.h"
#include "tests/support/test_support.h"

namespace kade {
namespace {

namespace fs = std::filesystem;

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUniqueClock(&clock_);
    dir_.ChangeInto();
  }
  void TearDown() override { SetUniqueClock(nullptr); }

  void Write(const std::string& name, std::string_view text) { test::WriteFile(dir_.File(name), text); }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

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

struct Row {
  std::string recType, item, sellPrice, gifName, articleNo, valuta, kadeType, recordId;
  double tax, warranty, storage;
  std::vector<double> numbers;  // BUY_PRICE1..3, TRANSFER1..5
  std::vector<std::string> memo;
};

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
    r.recordId = table.GetText(field::kRecordId);
    r.tax = table.GetNumber(field::kTax);
    r.warranty = table.GetNumber(field::kWarranty);
    r.storage = table.GetNumber(field::kStorage);
    for (auto f : field::kBuyPrice) r.numbers.push_back(table.GetNumber(f));
    for (auto f : field::kTransfer) r.numbers.push_back(table.GetNumber(f));
    table.LoadMemo(field::kArticle);
    for (int i = 1; i <= table.MemoLineCount(); ++i) r.memo.push_back(table.MemoLine(i));
    rows.push_back(r);
  }
  return rows;
}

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
  EXPECT_EQ(r.tax, -1);
  EXPECT_EQ(r.warranty, 0);
  EXPECT_EQ(r.valuta, "$");
  EXPECT_EQ(r.kadeType, "PICKLIST");
  EXPECT_EQ(r.storage, 40);
  EXPECT_EQ(r.articleNo, "FD-10");
  EXPECT_EQ(r.gifName, "");
  EXPECT_EQ(r.numbers, (std::vector<double>{0, 0, 0, -1, -1, -1, -1, -1}));
  EXPECT_EQ(r.recordId.size(), 8u);
  EXPECT_NE(r.recordId, "        ");

  // The layout: 20 fields in order, with their types, lengths and decimals.
  DbfTable table("DBF001");
  ASSERT_EQ(table.FieldCount(), kArticleFieldCount);
  for (int i = 0; i < kArticleFieldCount; ++i) {
    const ArticleField& f = kArticleFields[size_t(i)];
    EXPECT_EQ(table.FieldName(i + 1), std::string(f.name).substr(0, 10));
    EXPECT_EQ(table.FieldType(i + 1), f.type);
    EXPECT_EQ(table.FieldLength(i + 1), f.length);
    EXPECT_EQ(table.FieldDecimals(i + 1), f.decimals);
  }
  EXPECT_EQ(table.Version(), 0x83);
}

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
  std::set<std::string> ids{rows[0].recordId, rows[1].recordId, again[0].recordId, again[1].recordId};
  EXPECT_EQ(ids.size(), 4u);
}

TEST_F(ImportTest, KeyLinesOnlyEmptyTextsAndMissingEndLine) {
  Write("DBF003.TXT", "@TAX=5\r\n@\r\n@STORAGE=2\r\n@\r\n");
  Write("DBF004.TXT", "A\r\nB\r\n1\r\nText\r\n@\r\nC\r\nD\r\n2\r\nNo end line\r\n");
  Write("DBF005.TXT", "");
  // DBF005 had records before; the empty text recreates it empty.
  Write("DBF005.TXT.old", "");
  Write("DBF005.TXT", "X\r\nY\r\n1\r\n@\r\n");
  ImportTextFile("DBF005", quiet_);
  ASSERT_EQ(ReadTable("DBF005").size(), 1u);
  Write("DBF005.TXT", "");
  // DBF01.TXT and DBFABC.TXT are not the door's texts.
  Write("DBF01.TXT", "A\r\nB\r\n1\r\n@\r\n");
  Write("DBFABC.TXT", "A\r\nB\r\n1\r\n@\r\n");

  EXPECT_EQ(ImportAllTextFiles(quiet_), 3u);
  auto keysOnly = ReadTable("DBF003");
  ASSERT_EQ(keysOnly.size(), 2u);
  EXPECT_EQ(keysOnly[0].recType, "");
  EXPECT_EQ(keysOnly[1].tax, 5);
  EXPECT_EQ(keysOnly[1].storage, 2);
  EXPECT_EQ(ReadTable("DBF004").size(), 1u);
  EXPECT_EQ(ReadTable("DBF005").size(), 0u);
  EXPECT_EQ(test::ReadFile(dir_.File("DBF005.DBF")).size(), 32u * 20 + 34);
  EXPECT_FALSE(test::Exists(dir_.File("DBF01.DBF")));
  EXPECT_FALSE(test::Exists(dir_.File("DBFABC.DBF")));
}

TEST_F(ImportTest, AsideBuildIsByteForByteTheInPlaceBuild) {
  std::string text = test::ReadFile(test::SourceDir() + "/tests/data/articles/list/DBF001.TXT");
  Write("DBF001.TXT", text);
  test::TempDir other;
  test::WriteFile(other.File("DBF001.TXT"), text);

  clock_.Reset();
  ImportTextFile("DBF001", quiet_);
  EXPECT_EQ(Files(), (std::vector<std::string>{"DBF001.DBF", "DBF001.DBT", "DBF001.TXT"}));

  clock_.Reset();
  other.ChangeInto();
  BuildArticleTable("DBF001.TXT", "DBF001", "DBF001", quiet_);
  EXPECT_EQ(test::ReadFile(dir_.File("DBF001.DBF")), test::ReadFile(other.File("DBF001.DBF")));
  std::string memo = test::ReadFile(dir_.File("DBF001.DBT"));
  EXPECT_EQ(memo, test::ReadFile(other.File("DBF001.DBT")));
  EXPECT_EQ(memo.substr(8, 8), std::string("DBF001\0\0", 8));
  dir_.ChangeInto();
}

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
  void RecordDone(uint32_t n) override {
    if (n == at_) RaiseRunError(101);
  }

 private:
  uint32_t at_;
};

TEST_F(ImportTest, OldTableSurvivesMissingTextFailureAndReadOnlyTarget) {
  Write("DBF001.TXT", "A\r\nB\r\n1\r\nOld\r\n@\r\n");
  ImportTextFile("DBF001", quiet_);
  std::string oldTable = test::ReadFile(dir_.File("DBF001.DBF"));
  std::string oldMemo = test::ReadFile(dir_.File("DBF001.DBT"));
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
  bool Cancelled() override { return last_ >= at_; }

 private:
  uint32_t at_, last_ = 0;
};

TEST_F(ImportTest, StoppedImportKeepsEveryOldTableAndLeavesNoAsideFiles) {
  Write("DBF001.TXT", "A\r\nB\r\n1\r\nOld 1\r\n@\r\n");
  Write("DBF002.TXT", "A\r\nB\r\n1\r\nOld 2\r\n@\r\n");
  ASSERT_EQ(ImportAllTextFiles(quiet_), 2u);
  const std::vector<std::string> before = {test::ReadFile(dir_.File("DBF001.DBF")), test::ReadFile(dir_.File("DBF001.DBT")),
                                           test::ReadFile(dir_.File("DBF002.DBF")), test::ReadFile(dir_.File("DBF002.DBT"))};
  std::string many;
  for (int i = 0; i < 50; ++i) many += "A\r\nB\r\n1\r\nNew " + std::to_string(i) + "\r\n@\r\n";
  Write("DBF001.TXT", many);
  Write("DBF002.TXT", many);

  StoppingProgress stopping(10);
  EXPECT_EQ(ImportAllTextFiles(stopping), 0u) << "nothing was imported completely";
  EXPECT_EQ((std::vector<std::string>{test::ReadFile(dir_.File("DBF001.DBF")), test::ReadFile(dir_.File("DBF001.DBT")),
                                      test::ReadFile(dir_.File("DBF002.DBF")), test::ReadFile(dir_.File("DBF002.DBT"))}),
            before);
  EXPECT_EQ(Files(), (std::vector<std::string>{"DBF001.DBF", "DBF001.DBT", "DBF001.TXT", "DBF002.DBF", "DBF002.DBT",
                                                "DBF002.TXT"}));
  StoppingProgress single(3);
  TableReport report = ImportTextFile("DBF002", single);
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.records, 3u);
  EXPECT_EQ(test::ReadFile(dir_.File("DBF002.DBF")), before[2]);
}

TEST_F(ImportTest, ImportedTablesReadTheSameInDbfread) {
  const char* python = "/usr/bin/python3";
  if (std::system((std::string(python) + " -c 'import dbfread' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-dbfread is not installed";
  Write("DBF001.TXT",
        "@TAX=17.5\r\n@WARRANTY=24\r\n@VALUTA=$\r\n@KADETYPE=MEMO\r\nDISKS\r\nFloppy disks\r\n12.50\r\n"
        "Box of ten\r\nLabels included\r\n@STORAGE=40\r\n@TRANSFER2=0\r\n@BUY_PRICE1=7.25\r\n"
        "@ARTICLENO=FD-10\r\n@GIFNAME=DISKS.GIF\r\n@\r\n@NO_TAX\r\n@NO_WARRANTY\r\nCABLES\r\n\r\n4.00\r\n@\r\n");
  ImportTextFile("DBF001", quiet_);
  auto rows = ReadTable("DBF001");
  ASSERT_EQ(rows.size(), 2u);
  Write("dump.py",
        "import dbfread\n"
        "t = dbfread.DBF('DBF001.DBF', encoding='cp437', char_decode_errors='strict')\n"
        "print(','.join(t.field_names))\n"
        "for r in t:\n"
        "    print('|'.join(repr(r[f]) for f in t.field_names))\n");
  std::string cmd = std::string(python) + " dump.py > dump.txt 2>&1";
  int rc = std::system(cmd.c_str());
  ASSERT_EQ(rc, 0) << test::ReadFile(dir_.File("dump.txt"));
  std::string expected =
      "ARTICLE,RECTYPE,ITEM,BUY_PRICE1,BUY_PRICE2,BUY_PRICE3,TRANSFER1,TRANSFER2,TRANSFER3,"
      "TRANSFER4,TRANSFER5,GIFNAME,ARTICLENO,WARRANTY,SELL_PRICE,STORAGE,TAX,VALUTA,KADETYPE,"
      "RECORD_ID\n"
      "'Box of ten\\r\\nLabels included\\r\\n'|'DISKS'|'Floppy disks'|7.25|0.0|0.0|-1.0|0.0|-1.0|-1.0|"
      "-1.0|'DISKS.GIF'|'FD-10'|24|'12.50'|40|17.5|'$'|'MEMO'|'" + rows[0].recordId + "'\n"
      "None|'CABLES'|''|0.0|0.0|0.0|-1.0|-1.0|-1.0|-1.0|-1.0|''|''|-1|'4.00'|0|-1.0|'$'|'MEMO'|'" +
      rows[1].recordId + "'\n";
  EXPECT_EQ(test::ReadFile(dir_.File("dump.txt")), expected);
}

}  // namespace
}  // namespace kade
