// Both extractions: the .CVT text line by line, uniform and varying carried keys, absent
// values left out, the Xarvo mapping, folders, failures, and the round trip through the
// import.
#include "articles/extract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "articles/import.h"
#include "articles/layout.h"
#include "articles/xarvo_table.h"
#include "engine/convert.h"
#include "engine/dbfcreator.h"
#include "engine/dbftable.h"
#include "engine/uniquename.h"
#include "extractor/batch.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"
#include "tests/extractor/raw_article.h"
#include "tests/support/test_support.h"

namespace kade {
namespace {

namespace fs = std::filesystem;

// Every line gets CR LF, the last one too, so the same helper builds the import input and the
// exact text expected back. An empty list gives an empty string, which is how the test of a table
// without records makes its input.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// Door table texts come out at their full field width, trailing blanks included, so the expected
// lines are padded: 20 for the category, 80 for the item, 12 for the price.
std::string Pad(std::string_view text, int width) { return PadRight(text, width); }

// Each test works in its own temporary folder, made current before the test body runs, because
// `Import` and the extractions take bare table names from the current folder. `quiet_` is the
// progress object handed to every job.
class ExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUniqueClock(&clock_);
    dir_.ChangeInto();
  }
  void TearDown() override {
    // The clock was installed as a pointer to a member of this fixture, so it has to be taken out
    // before the fixture is destroyed. The drive map is global as well, and one test sets it.
    SetUniqueClock(nullptr);
    dos::SetDriveMap("");
  }
  // Builds the door table `name` in the current folder from import text.
  void Import(const std::string& name, const std::vector<std::string>& lines) {
    // Written to the current folder, not to `dir_`: a test that wants a table elsewhere changes
    // the current path first. The text is removed after the import, so only what the import made
    // stays behind.
    test::WriteFile(name + ".TXT", Lines(lines));
    ImportTextFile(name, quiet_);
    fs::remove(name + ".TXT");
  }
  std::string Cvt(const std::string& name) { return test::ReadFile(dir_.File(name)); }

  AdvancingClock clock_{[] {
    dos::DateTime t;
    t.year = 1996;
    return t;
  }()};
  test::TempDir dir_;
  JobProgress quiet_;
};

// TAX, WARRANTY, VALUTA and KADETYPE carry over from record to record until given again: both
// DISKS records have TAX 16, and `@TAX=6` changes it for CABLES. The other keys belong to the one
// record they stand in. TRANSFER5 of -2 shows that a negative number is still a value; only -1
// means absent.
TEST_F(ExtractTest, DoorTableLineByLine) {
  // clang-format off
  Import("DBF001", {"@TAX=16", "@WARRANTY=12", "@VALUTA=$", "@KADETYPE=MEMO",
                    "DISKS", "Floppy disks", "12.50", "Box of ten disks", "@STORAGE=40", "@TRANSFER3=0",
                    "@BUY_PRICE1=7.25", "@ARTICLENO=FD-10", "@GIFNAME=DISKS.GIF", "@",
                    "DISKS", "Single disk", "1.50", "@",
                    "@TAX=6", "CABLES", "Cable", "4.00", "One metre", "Two plugs", "@TRANSFER5=-2", "@"});
  // clang-format on
  ExtractResult result = ExtractDoorDatabase("DBF001.DBF", quiet_);
  EXPECT_EQ(result.records, 3u);
  EXPECT_EQ(result.createdFile, dir_.File("DBF001.CVT"));
  // TAX varies (16, 16, 6): a TAX key in every record and none among the first keys;
  // WARRANTY is 12 throughout: once. TRANSFER3 of 0 is written, the -1 ones are not.
  // clang-format off
  EXPECT_EQ(Cvt("DBF001.CVT"),
            Lines({"@WARRANTY=12", "@VALUTA=$   ", "@KADETYPE=MEMO      ",
                   "@TAX=16.00", Pad("DISKS", 20), Pad("Floppy disks", 80), Pad("12.50", 12),
                   "Box of ten disks", "@STORAGE=40", "@TRANSFER3=0.00", "@BUY_PRICE1=7.25",
                   "@ARTICLENO=FD-10", "@GIFNAME=DISKS.GIF", "@",
                   "@TAX=16.00", Pad("DISKS", 20), Pad("Single disk", 80), Pad("1.50", 12), "@",
                   "@TAX=6.00", Pad("CABLES", 20), Pad("Cable", 80), Pad("4.00", 12), "One metre",
                   "Two plugs", "@TRANSFER5=-2.00", "@"}));
  // clang-format on
}

TEST_F(ExtractTest, UniformKeysOnceWithTheFirstRecord) {
  Import("DBF002",
         {"@TAX=16", "@NO_WARRANTY", "@KADETYPE=PICKLIST", "A", "", "1", "@", "B", "", "2", "@", "C", "", "3", "@"});
  ExtractDoorDatabase("DBF002.DBF", quiet_);
  // A VALUTA that was never given is still written, as four blanks, and an empty item stays a line
  // of 80 blanks, since item and price are told apart by their position alone.
  EXPECT_EQ(Cvt("DBF002.CVT"), Lines({"@TAX=16.00", "@NO_WARRANTY", "@VALUTA=    ", "@KADETYPE=PICKLIST  ",
                                      Pad("A", 20), Pad("", 80), Pad("1", 12), "@", Pad("B", 20), Pad("", 80),
                                      Pad("2", 12), "@", Pad("C", 20), Pad("", 80), Pad("3", 12), "@"}));

  Import("DBF003", {"@NO_TAX", "A", "", "1", "@"});
  ExtractDoorDatabase("DBF003.DBF", quiet_);
  // The 22 characters are the first two lines with their line ends, 9 and 13. With a single record
  // every key is uniform. A warranty that was never given comes out as 0, which is not the same as
  // `@NO_WARRANTY`.
  EXPECT_EQ(Cvt("DBF003.CVT").substr(0, 22), "@NO_TAX\r\n@WARRANTY=0\r\n");

  // No records: an empty file.
  Import("DBF004", {});
  EXPECT_EQ(ExtractDoorDatabase("DBF004.DBF", quiet_).records, 0u);
  // The uniform keys go out with the first record, so without one they are missing too.
  EXPECT_EQ(Cvt("DBF004.CVT"), "");
}

// The output goes to the folder that was current at the call, whatever folder the table is in, and
// that folder is current again afterwards, on success and on failure.
TEST_F(ExtractTest, TablesInOtherFoldersAndRoots) {
  fs::create_directories(dir_.File("door/sub"));
  fs::create_directories(dir_.File("work"));
  fs::current_path(dir_.File("door/sub"));
  Import("DBF005", {"@NO_TAX", "A", "In sub", "1", "@"});
  fs::current_path(dir_.File("door"));
  Import("DBF006", {"@NO_TAX", "B", "In the root", "2", "@"});

  fs::current_path(dir_.File("work"));
  std::string before = fs::current_path().string();
  ExtractDoorDatabase(dir_.File("door/sub/DBF005.DBF"), quiet_);
  EXPECT_EQ(fs::current_path().string(), before);
  EXPECT_TRUE(test::Exists(dir_.File("work/DBF005.CVT")));
  EXPECT_FALSE(test::Exists(dir_.File("door/sub/DBF005.CVT")));

  // DOS names through a drive letter, the table in the drive's root.
  dos::SetDriveMap("C=" + dir_.File("door"));
  // With C: mapped to `door`, this is `door/DBF006.DBF`: the case of drive letter and file name
  // does not matter, and the output name is in capitals all the same.
  ExtractResult result = ExtractDoorDatabase("c:\\dbf006.dbf", quiet_);
  EXPECT_EQ(fs::current_path().string(), before);
  EXPECT_NE(test::ReadFile(dir_.File("work/DBF006.CVT")).find("In the root"), std::string::npos);
  EXPECT_EQ(result.createdFile, dir_.File("work/DBF006.CVT"));
  // `SUB` finds the folder `sub`, so folder names are matched without regard to case too.
  ExtractDoorDatabase("C:\\SUB\\DBF005.DBF", quiet_);
  EXPECT_EQ(fs::current_path().string(), before);

  // A failure leaves the old directory current and no output file.
  test::WriteFile(dir_.File("door/DBF007.DBF"), "not a table at all");
  // The file exists but has no table structure, so the error comes from opening it and not from
  // finding it. ADD_FAILURE catches the case that nothing is thrown, which the handler alone would
  // let pass.
  try {
    ExtractDoorDatabase(dir_.File("door/DBF007.DBF"), quiet_);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 1001);
  }
  EXPECT_EQ(fs::current_path().string(), before);
  EXPECT_FALSE(test::Exists(dir_.File("work/DBF007.CVT")));
}

TEST_F(ExtractTest, XarvoMapping) {
  XarvoArticle disks;
  disks.category = "Disks";
  disks.cost = 10;
  // The selling price is the cost plus the markup as a fraction: 10 * (1 + 0.25) = 12.50. The cost
  // itself becomes BUY_PRICE1.
  disks.markup = 0.25;
  disks.nomencla = "Floppy disks, box of ten";
  disks.manufactu = "Maxwell";
  disks.vender = "Disk Depot";
  disks.weight = 1.5;
  disks.stockNo = "FD-10";
  disks.gifName = "DISKS.GIF";
  XarvoArticle cables;
  // Exactly 30 characters, the full width, so it is written without padding. Everything else stays
  // at its default: the numbers still come out as 0.00 and 0.000, while the empty article number
  // and picture name give no key at all.
  cables.category = "Cables, plugs and adapters 123";
  CreateXarvoTable("XARVO", {disks, cables});

  ExtractResult result = ExtractXarvoDatabase("XARVO.DBF", quiet_);
  EXPECT_EQ(result.records, 2u);
  // clang-format off
  EXPECT_EQ(Cvt("XARVO.CVT"),
            Lines({"@NO_TAX", "@NO_WARRANTY", "@VALUTA=$", "@KADETYPE=MEMO",
                   Pad("Disks", 30), "Category: " + Pad("Disks", 30), "12.50",
                   Pad("Floppy disks, box of ten", 40), "Manufactury : " + Pad("Maxwell", 25),
                   "Vendor      : " + Pad("Disk Depot", 25), "Weight      : 1.500",
                   "@BUY_PRICE1=10.00", "@ARTICLENO=FD-10", "@GIFNAME=DISKS.GIF", "@",
                   "Cables, plugs and adapters 123", "Category: Cables, plugs and adapters 123", "0.00",
                   Pad("", 40), "Manufactury : " + Pad("", 25), "Vendor      : " + Pad("", 25),
                   "Weight      : 0.000", "@BUY_PRICE1=0.00", "@"}));
  // clang-format on

  // Imported, the articles are MEMO-style door articles without tax and warranty.
  fs::copy_file(dir_.File("XARVO.CVT"), dir_.File("DBF010.TXT"));
  ImportTextFile("DBF010", quiet_);
  DbfTable table("DBF010");
  table.Open();
  table.GoTo(kMoveFirst);
  EXPECT_EQ(TrimTrailing(table.GetText(field::kSellPrice)), "12.50");
  EXPECT_EQ(table.GetNumber(field::kBuyPrice[0]), 10);
  // `@NO_TAX` and `@NO_WARRANTY` are stored as -1.
  EXPECT_EQ(table.GetNumber(field::kTax), -1);
  EXPECT_EQ(table.GetNumber(field::kWarranty), -1);
  EXPECT_EQ(TrimTrailing(table.GetText(field::kKadeType)), "MEMO");
  table.LoadMemo(field::kArticle);
  ASSERT_EQ(table.MemoLineCount(), 4);
  // Memo lines count from 1, so this is the last of the four: name, manufacturer, vendor, weight.
  EXPECT_EQ(table.MemoLine(4), "Weight      : 1.500");
  table.SkipRecords(1);
  // The door category holds 20 characters, so the 30 of the Xarvo category are cut. The item line
  // repeats the category in full, and nothing is lost.
  EXPECT_EQ(table.GetText(field::kRecType), "Cables, plugs and ad");
  EXPECT_EQ(TrimTrailing(table.GetText(field::kItem)), "Category: Cables, plugs and adapters 123");
  EXPECT_EQ(TrimTrailing(table.GetText(field::kArticleNo)), "");
}

TEST_F(ExtractTest, XarvoTableWithoutANumericFieldIsAFieldError) {
  {
    // The inner block ends the creator and the table object before the extraction opens the same
    // file.
    DbfCreator creator("XARVO");
    creator.AddField("CATEGORY", 'C', 30, 0);
    creator.AddField("COST", 'C', 10, 0);  // not numeric
    creator.Done();
    DbfTable t("XARVO");
    t.Open();
    t.BlankRecord();
    t.AppendRecord();
  }
  try {
    ExtractXarvoDatabase("XARVO.DBF", quiet_);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    // A field that does not fit gives 1004, unlike the 1001 for a file that is no table. Here too
    // no output file may remain.
    EXPECT_EQ(e.code(), 1004);
  }
  EXPECT_FALSE(test::Exists(dir_.File("XARVO.CVT")));
}

// Every field but RECORD_ID of every record, as text.
std::vector<std::string> Dump(const std::string& name) {
  DbfTable table(name);
  table.Open();
  std::vector<std::string> rows;
  for (table.GoTo(kMoveFirst); !table.AtEnd(); table.SkipRecords(1)) {
    std::string row;
    for (int i = 2; i <= table.FieldCount(); ++i)
      if (table.FieldName(i) != "RECORD_ID") row += table.GetTextN(i) + "|";
    // The memo belongs to the current record, so it is loaded again after each move.
    table.LoadMemo(field::kArticle);
    // Each description line is set in by two blanks, which expected texts have to count in.
    for (int i = 1; i <= table.MemoLineCount(); ++i) row += "\n  " + table.MemoLine(i);
    rows.push_back(row);
  }
  return rows;
}

TEST_F(ExtractTest, TextsThatWouldBreakTheImportTextAreMendedAndCounted) {
  Import("DBF007", {"@NO_TAX", "@NO_WARRANTY", "@VALUTA=$", "@KADETYPE=MEMO", "A", "Plain", "1", "Fine", "@"});
  // Texts the import text cannot hold as they are, written into the table directly.
  test::AppendRawArticle("DBF007",
                         // clang-format off
                         {{"RECTYPE", "@B"}, {"ITEM", "two\rlines\nhere"}, {"SELL_PRICE", "2"}, {"VALUTA", "EUR"},
                          {"KADETYPE", "PICKLIST"}, {"GIFNAME", "X\x1AY.GIF"}},
                         // clang-format on
                         {"@TAX=99", "@", "ok"});
  ExtractResult result = ExtractDoorDatabase("DBF007.DBF", quiet_);
  // Lines are counted, not characters: ITEM has both a CR and an LF replaced and counts once. The
  // description line `ok` needs no change.
  EXPECT_EQ(result.changedLines, 5u);  // RECTYPE, ITEM, GIFNAME and two description lines
  EXPECT_EQ(result.otherValuta, 1u);
  EXPECT_EQ(result.otherKadeType, 1u);
  EXPECT_EQ(ChangedLinesNote(result), "5 lines changed: CR, LF, Ctrl-Z or a leading @");
  EXPECT_EQ(DifferingKeysNote(result), "VALUTA/KADETYPE differ in 1/1 record from record 1");
  std::string cvt = Cvt("DBF007.CVT");
  // The blank goes before the padded field, so the line has 21 characters instead of 20.
  EXPECT_NE(cvt.find("\r\n" + Pad(" @B", 21) + "\r\ntwo lines here"), std::string::npos) << cvt;
  // Without the blank, the import would take the first line for a TAX key and the second for the
  // end of the record.
  EXPECT_NE(cvt.find("\r\n @TAX=99\r\n @\r\nok\r\n"), std::string::npos) << cvt;
  EXPECT_NE(cvt.find("@GIFNAME=X Y.GIF\r\n@\r\n"), std::string::npos) << cvt;

  // The batch command says the same on stderr.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // This extracts the same table again. Changed lines and differing keys are only reported; the
  // exit code stays 0.
  EXPECT_EQ(BatchExtractDoor({"DBF007.DBF"}), 0);
  testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("kadeext: DBF007.CVT: 5 lines changed so that the import reads them back: CR, LF "
                     "and Ctrl-Z inside a text became blanks, a line beginning with @ got a blank before it\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("kadeext: DBF007.DBF: 1 record differs from the first in VALUTA; the import text "
                     "carries the first record's VALUTA for all of them\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("1 record differs from the first in KADETYPE"), std::string::npos) << err;

  // Read back: two records, the second with its description lines as they were, only the
  // leading blank added.
  fs::rename(dir_.File("DBF007.CVT"), dir_.File("DBF098.TXT"));
  ImportTextFile("DBF098", quiet_);
  std::vector<std::string> rows = Dump("DBF098");
  ASSERT_EQ(rows.size(), 2u);
  // Three blanks before the `@`: two from `Dump`, one from the mending.
  EXPECT_NE(rows[1].find("\n   @TAX=99\n   @\n  ok"), std::string::npos) << rows[1];

  ExtractResult plain = ExtractDoorDatabase("DBF098.DBF", quiet_);
  // A line that now begins with a blank no longer begins with `@`, so a second extraction adds no
  // further blank.
  EXPECT_EQ(plain.changedLines, 0u) << "the mended texts go round unchanged from then on";
  EXPECT_EQ(ChangedLinesNote(plain), "");
}

// DBF004 gathers the awkward values: an empty line inside a description, TRANSFER1 of 0 beside
// absent ones, a tax that changes to none, and a last record with empty category, item and price.
TEST_F(ExtractTest, RoundTripGivesBackEveryFieldButRecordId) {
  std::string data = test::SourceDir() + "/tests/data/articles/list/";
  for (const char* name : {"DBF001", "DBF002", "DBF003"}) {
    // Copied into the temporary folder because the import works in the current one.
    test::WriteFile(dir_.File(std::string(name) + ".TXT"), test::ReadFile(data + name + ".TXT"));
    ImportTextFile(name, quiet_);
  }
  // clang-format off
  Import("DBF004", {"@TAX=17.5", "@WARRANTY=24", "@VALUTA=EUR", "@KADETYPE=MEMO",
                    "A", "Item", "9.99", "Long line " + std::string(60, 'x'), "", "after an empty line",
                    "@STORAGE=12345", "@TRANSFER1=0", "@TRANSFER4=-3.5", "@BUY_PRICE2=1.25",
                    "@BUY_PRICE3=1000000.5", "@ARTICLENO=A B C", "@GIFNAME=X.GIF", "@",
                    "@NO_TAX", "@WARRANTY=-1", "", "", "", "@"});
  // clang-format on
  for (const char* name : {"DBF001", "DBF002", "DBF003", "DBF004"}) {
    SCOPED_TRACE(name);
    ExtractDoorDatabase(std::string(name) + ".DBF", quiet_);
    // Every pass uses the name DBF099 again, so the import has to replace the table of the pass
    // before; rows added to it would make the dumps differ.
    fs::rename(dir_.File(std::string(name) + ".CVT"), dir_.File("DBF099.TXT"));
    ImportTextFile("DBF099", quiet_);
    EXPECT_EQ(Dump("DBF099"), Dump(name));
  }
}

}  // namespace
}  // namespace kade
