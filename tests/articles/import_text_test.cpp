// The import-text reader and writer: the example record, the key table, carried keys,
// plain-line counting, line ends, Ctrl-Z, long lines and the 35-line limit.
#include "articles/import_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "articles/layout.h"
#include "common/atomicfile.h"
#include "tests/support/test_support.h"

namespace kade {
namespace {

std::vector<ArticleRecord> ReadAll(std::string_view text) {
  ImportTextReader reader(text);
  std::vector<ArticleRecord> records;
  ArticleRecord r;
  while (reader.Next(r)) records.push_back(r);
  return records;
}

TEST(ImportTextReader, ReadsTheExampleRecord) {
  auto records = ReadAll(
      "@NO_TAX\r\n@VALUTA=$\r\n@KADETYPE=PICKLIST\r\nDISKS\r\nFloppy disks\r\n12.50\r\n"
      "Box of ten disks\r\nLabels included\r\n@STORAGE=40\r\n@ARTICLENO=FD-10\r\n@\r\n");
  ASSERT_EQ(records.size(), 1u);
  const ArticleRecord& r = records[0];
  EXPECT_EQ(r.tax, -1);
  EXPECT_EQ(r.valuta, "$");
  EXPECT_EQ(r.kadeType, "PICKLIST");
  EXPECT_EQ(r.recType, "DISKS");
  EXPECT_EQ(r.item, "Floppy disks");
  EXPECT_EQ(r.sellPrice, "12.50");
  EXPECT_EQ(r.description, (std::vector<std::string>{"Box of ten disks", "Labels included"}));
  EXPECT_EQ(r.storage, 40);
  EXPECT_EQ(r.articleNo, "FD-10");
  EXPECT_EQ(r.warranty, 0);
  EXPECT_EQ(r.buyPrice, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(r.transfer, (std::array<double, 5>{-1, -1, -1, -1, -1}));
  EXPECT_EQ(r.gifName, "");
}

// One key line applied to a fresh record: which field it sets and to what.
struct KeyCase {
  const char* line;
  const char* expect;  // "field=value" as Describe() gives it, or "end" for an end line
};

std::string Describe(const ArticleRecord& r) {
  auto num = [](double v) {
    std::string s = std::to_string(v);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  };
  std::string out;
  auto add = [&](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
  if (!r.gifName.empty()) add("GIFNAME=[" + r.gifName + "]");
  if (!r.articleNo.empty()) add("ARTICLENO=[" + r.articleNo + "]");
  for (int i = 0; i < 5; ++i)
    if (r.transfer[size_t(i)] != -1) add("TRANSFER" + std::to_string(i + 1) + "=" + num(r.transfer[size_t(i)]));
  if (r.warranty != 0) add("WARRANTY=" + num(r.warranty));
  if (r.tax != 0) add("TAX=" + num(r.tax));
  if (!r.valuta.empty()) add("VALUTA=[" + r.valuta + "]");
  if (!r.kadeType.empty()) add("KADETYPE=[" + r.kadeType + "]");
  if (r.storage != 0) add("STORAGE=" + num(r.storage));
  for (int i = 0; i < 3; ++i)
    if (r.buyPrice[size_t(i)] != 0) add("BUY_PRICE" + std::to_string(i + 1) + "=" + num(r.buyPrice[size_t(i)]));
  return out;
}

TEST(ImportTextReader, KeyTable) {
  const KeyCase cases[] = {
      {"@GIFNAME=PICTURE1.GIF", "GIFNAME=[PICTURE1.GIF]"},
      {"@GIFNAME=ABCDEFGH.GIFXYZ", "GIFNAME=[ABCDEFGH.GIF]"},
      {"@ARTICLENO=  A 1", "ARTICLENO=[  A 1]"},
      {"@TRANSFER1=5.5", "TRANSFER1=5.5"},
      {"@TRANSFER3=0", "TRANSFER3=0"},
      {"@TRANSFER5=  -2.25", "TRANSFER5=-2.25"},
      {"@TRANSFER2=12x", "TRANSFER2=0"},
      {"@NO_WARRANTY", "WARRANTY=-1"},
      {"@NO_WARRANTY_AT_ALL", "WARRANTY=-1"},
      {"@NO_TAX", "TAX=-1"},
      {"@NO_TAXES", "TAX=-1"},
      {"@TAX=17.50", "TAX=17.5"},
      {"@TAX=16,00", ""},            // a decimal comma is not a number: 0
      {"@TAX=123456", "TAX=12345"},  // cut to five characters
      {"@TAX=7  x", ""},             // the cut text is taken as it is: not a number
      {"@VALUTA=$", "VALUTA=[$]"},
      {"@VALUTA=EURO$", "VALUTA=[EURO]"},
      {"@VALUTA=D M", "VALUTA=[D M]"},
      {"@KADETYPE=PICKLIST", "KADETYPE=[PICKLIST]"},
      {"@KADETYPE=memo", "KADETYPE=[memo]"},
      {"@STORAGE=40", "STORAGE=40"},
      {"@WARRANTY=-1", "WARRANTY=-1"},
      {"@WARRANTY=1234", "WARRANTY=123"},
      {"@BUY_PRICE1=10.00", "BUY_PRICE1=10"},
      {"@BUY_PRICE3=3.5", "BUY_PRICE3=3.5"},
      {"@", "end"},
      {"@END", "end"},
      {"@tax=5", "end"},  // keys are case-sensitive
      {"@ TAX=5", "end"},
      {"@GIFNAME", "end"},  // without its "=" the key is not named
  };
  for (const KeyCase& c : cases) {
    ArticleRecord r;
    bool key = ApplyKeyLine(c.line, r);
    EXPECT_EQ(key ? Describe(r) : std::string("end"), c.expect) << c.line;
  }
}

TEST(ImportTextReader, CarriedAndPerRecordValues) {
  auto records = ReadAll(
      "@NO_TAX\r\n@VALUTA=$\r\n@KADETYPE=MEMO\r\n@WARRANTY=12\r\n"
      "A\r\nFirst\r\n1.00\r\n@ARTICLENO=X1\r\n@STORAGE=3\r\n@TRANSFER2=4\r\n@BUY_PRICE2=5\r\n"
      "@GIFNAME=A.GIF\r\n@\r\n"
      "B\r\nSecond\r\n2.00\r\n@\r\n"
      "@TAX=7.5\r\n@VALUTA=DM\r\nC\r\n@\r\n");
  ASSERT_EQ(records.size(), 3u);
  for (const ArticleRecord& r : records) {
    EXPECT_EQ(r.kadeType, "MEMO");
    EXPECT_EQ(r.warranty, 12);
  }
  EXPECT_EQ(records[0].tax, -1);
  EXPECT_EQ(records[1].tax, -1);
  EXPECT_EQ(records[2].tax, 7.5);
  EXPECT_EQ(records[1].valuta, "$");
  EXPECT_EQ(records[2].valuta, "DM");
  EXPECT_EQ(Describe(records[0]),
            "GIFNAME=[A.GIF] ARTICLENO=[X1] TRANSFER2=4 WARRANTY=12 TAX=-1 VALUTA=[$] "
            "KADETYPE=[MEMO] STORAGE=3 BUY_PRICE2=5");
  // Per-record values start afresh.
  EXPECT_EQ(Describe(records[1]), "WARRANTY=12 TAX=-1 VALUTA=[$] KADETYPE=[MEMO]");
}

TEST(ImportTextReader, FileWithoutTaxKeyGivesTaxZero) {
  auto records = ReadAll("A\r\nB\r\n1\r\n@\r\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].tax, 0);
  EXPECT_EQ(records[0].warranty, 0);
}

TEST(ImportTextReader, RecordStructure) {
  // The last record without its end line is not stored.
  EXPECT_EQ(ReadAll("A\r\nB\r\n1\r\n@\r\nC\r\nD\r\n2\r\nText\r\n").size(), 1u);
  EXPECT_EQ(ReadAll("A\r\nB\r\n1\r\n@").size(), 1u);  // the end line may be the last line
  EXPECT_EQ(ReadAll("").size(), 0u);
  EXPECT_EQ(ReadAll("\r\n").size(), 0u);

  // Two end lines in a row: the second stores an empty record with the carried values.
  auto two = ReadAll("@TAX=5\r\nA\r\nB\r\n1\r\n@ARTICLENO=Z\r\n@\r\n@\r\n");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].recType, "");
  EXPECT_EQ(two[1].articleNo, "");
  EXPECT_EQ(two[1].tax, 5);
  EXPECT_TRUE(two[1].description.empty());

  // Only key lines and end lines: one empty record per end line.
  EXPECT_EQ(ReadAll("@NO_TAX\r\n@\r\n@STORAGE=1\r\n@\r\n@\r\n").size(), 3u);

  // Empty lines are plain lines: an empty RECTYPE, an empty description line.
  auto empty = ReadAll("\r\nItem\r\n1.00\r\nOne\r\n\r\nThree\r\n@\r\n");
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].recType, "");
  EXPECT_EQ(empty[0].item, "Item");
  EXPECT_EQ(empty[0].description, (std::vector<std::string>{"One", "", "Three"}));

  // A key line between RECTYPE and ITEM makes the next plain line RECTYPE again.
  auto between = ReadAll("First\r\n@STORAGE=2\r\nSecond\r\nItem\r\n@\r\n");
  ASSERT_EQ(between.size(), 1u);
  EXPECT_EQ(between[0].recType, "Second");
  EXPECT_EQ(between[0].item, "Item");

  // A description line that starts with "@" ends the description; an unknown key also
  // ends and stores the record, and the lines after it begin the next one.
  auto at = ReadAll("A\r\nB\r\n1\r\nLine\r\n@home\r\nMore\r\nX\r\n2\r\n@\r\n");
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(at[0].description, std::vector<std::string>{"Line"});
  EXPECT_EQ(at[1].recType, "More");
  EXPECT_EQ(at[1].item, "X");
}

TEST(ImportTextReader, TextFieldsAreCutToTheirLengths) {
  std::string longType(30, 'T'), longItem(100, 'I'), longPrice(20, '9'), longLine(200, 'd');
  auto records = ReadAll(longType + "\r\n" + longItem + "\r\n" + longPrice + "\r\n" + longLine + "\r\n@\r\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].recType, std::string(20, 'T'));
  EXPECT_EQ(records[0].item, std::string(80, 'I'));
  EXPECT_EQ(records[0].sellPrice, std::string(12, '9'));
  EXPECT_EQ(records[0].description[0], longLine);  // description lines are kept whole
}

TEST(ImportTextReader, LineEndsCtrlZLongLinesAndTrailingBlanks) {
  // CR alone, CR LF and a lone LF all end a line.
  auto ends = ReadAll("A\rB\n1.00\r\nOne   \r\n   \r\n@\n");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].recType, "A");
  EXPECT_EQ(ends[0].item, "B");
  EXPECT_EQ(ends[0].description, (std::vector<std::string>{"One", ""}));

  // Ctrl-Z ends the file, whatever follows it.
  EXPECT_EQ(ReadAll("A\r\nB\r\n1\r\n@\r\n\x1A"
                    "C\r\nD\r\n2\r\n@\r\n")
                .size(),
            1u);
  // A record cut by Ctrl-Z is not stored; an end line just before it is.
  EXPECT_EQ(ReadAll("A\r\nB\r\n1\r\n@\x1A").size(), 1u);

  // A line is read up to 255 characters; the rest of it is ignored, "@" included.
  std::string line300 = std::string(250, 'x') + "@@@@@@@@@@" + std::string(40, 'y');
  auto longLines = ReadAll("A\r\nB\r\n1\r\n" + line300 + "\r\n@\r\n");
  ASSERT_EQ(longLines.size(), 1u);
  EXPECT_EQ(longLines[0].description[0], std::string(250, 'x') + "@@@@@");

  // Trailing blanks go before the line is looked at: "@   " is an end line, and
  // "@TAX=5    " reads 5.
  auto blanks = ReadAll("@TAX=5    \r\nA   \r\n@   \r\n");
  ASSERT_EQ(blanks.size(), 1u);
  EXPECT_EQ(blanks[0].tax, 5);
  EXPECT_EQ(blanks[0].recType, "A");
}

// What the reader tells of the text it could not store once it is done.
TEST(ImportTextReader, TellsLinesAfterCtrlZAndAnUnendedLastRecord) {
  struct Case {
    std::string text;
    size_t records;
    uint32_t afterCtrlZ;
    bool unended;
  };
  const Case cases[] = {
      {"A\r\nB\r\n1\r\n@\r\n", 1, 0, false},
      {"A\r\nB\r\n1\r\n@\r\n\x1A", 1, 0, false},                     // the usual DOS end mark
      {"A\r\nB\r\n1\r\n@\r\n\x1A\x1A\x1A\r\n   \r\n", 1, 0, false},  // padding only
      {"A\r\nB\r\n1\r\n@\r\n\x1A"
       "C\r\nD\r\n\r\n2\r\n@",
       1, 4, false},
      {"A\r\nB\r\n1\r\n@\r\nC\r\nD\x1A"
       "rest\n",
       1, 1, true},
      {"A\r\nB\r\n1\r\n@\r\nC\r\nD\r\n2\r\nNo end line\r\n", 1, 0, true},
      {"A\r\nB\r\n1\r\n@\r\n\r\n\r\n", 1, 0, false},  // blank lines after the last record
      {"@STORAGE=5\r\n", 0, 0, true},
  };
  for (const Case& c : cases) {
    ImportTextReader reader(c.text);
    ArticleRecord r;
    size_t records = 0;
    while (reader.Next(r)) ++records;
    EXPECT_EQ(records, c.records) << c.text;
    EXPECT_EQ(reader.LinesAfterCtrlZ(), c.afterCtrlZ) << c.text;
    EXPECT_EQ(reader.LastRecordUnended(), c.unended) << c.text;
  }
}

// Every line or value the reader does not keep as written is told with its line; notes
// tell what the listing makes of a record.
TEST(ImportTextReader, TellsEveryLineAndValueNotStoredAsWritten) {
  const std::string head = "@KADETYPE=MEMO\r\n";
  struct Case {
    std::string text;
    std::vector<std::string> told;  // FindingLine with the file "T"
  } cases[] = {
      {head + "A\r\nB\r\n1\r\nOne\r\n@\r\n", {}},
      {head + "A\r\nB\r\n1\r\n@\r\nC\r\nD\r\n",
       {"T:6: the record from here to the end of the text has no end line (@) and was not stored"}},
      {head + "A\r\nB\r\n1\r\n@\r\n\x1A"
              "C\r\n",
       {"T:6: 1 line with text after the Ctrl-Z (end-of-file mark) was ignored"}},
      {head + "A\r\nB\r\n1\r\n@\x1A"
              "C\r\nD",
       {"T:5: 2 lines with text after the Ctrl-Z (end-of-file mark) were ignored"}},
      {head + "A\r\n@STORAGE=4\r\nB\r\n1\r\n@\r\n",
       {"T:3: a key line between the texts of a record: line 4 after it is read as RECTYPE again, and the record's "
        "texts so far are replaced"}},
      {head + std::string(21, 'R') + "\r\nB\r\n1234567890123\r\n@\r\n",
       {"T:2: RECTYPE \"" + std::string(21, 'R') + "\" is longer than the 20 characters of the field: stored as \"" +
            std::string(20, 'R') + "\"",
        "T:4: SELL_PRICE \"1234567890123\" is longer than the 12 characters of the field: stored as \"123456789012\""}},
      {head + "@GIFNAME=PICTURE12.GIF\r\n@VALUTA=EURO$\r\nA\r\nB\r\n1\r\n@\r\n",
       {"T:2: @GIFNAME= value \"PICTURE12.GIF\" is longer than the 12 characters the field holds: stored as "
        "\"PICTURE12.GI\"",
        "T:3: @VALUTA= value \"EURO$\" is longer than the 4 characters the field holds: stored as \"EURO\""}},
      {head + "@TAX=17,5\r\n@TAX=17.50\r\n@TAX=100.00\r\n@WARRANTY=1000\r\n@BUY_PRICE1=12.345\r\nA\r\nB\r\n1\r\n@\r\n",
       {"T:2: @TAX= value \"17,5\" is not a number: read as 0",
        "T:4: note: TAX 100.0 is stored as 100.0, with 1 decimal instead of 2, to fit TAX (5 places)",
        "T:5: @WARRANTY= value \"1000\" is longer than the 3 characters the key reads: read as 100",
        "T:6: BUY_PRICE1 12.345 is rounded to 2 decimals to fit BUY_PRICE1 (12 places): stored as 12.35"}},
      {head + "A\r\nB\r\n1\r\n" + std::string(256, 'x') + "\r\n" + std::string(255, 'y') + "   \r\n@\r\n",
       {"T:5: the line is longer than 255 characters: the rest of it was left out"}},
      {"@KADETYPE=PICKLIST\r\n@WARRANTY=12\r\nA\r\nHead\r\n1\r\nOne\r\n@\r\nA\r\n\r\n2\r\n@\r\n@NO_WARRANTY\r\n"
       "A\r\nOther\r\n3\r\nThree\r\n@\r\n@KADETYPE=MEMO\r\nB\r\nC\r\n4\r\nFour\r\n@\r\n",
       {"T:8: note: the record has no description lines: the PICKLIST listing skips it",
        "T:12: note: the record starts a new group of the PICKLIST listing, under its own heading \"Other\", since its "
        "warranty differs from the record before",
        "T:18: note: KADETYPE \"MEMO\" differs from the first record's \"PICKLIST\": the listing takes the first "
        "record's for the whole table"}},
      {"A\r\nB\r\n1\r\n@\r\n",
       {"T:1: note: the first record has no KADETYPE: the listing lists nothing of this table"}},
  };
  for (const Case& c : cases) {
    ImportTextReader reader(c.text);
    ArticleRecord r;
    while (reader.Next(r)) {
    }
    std::vector<std::string> told;
    for (const ImportFinding& f : reader.Findings()) told.push_back(FindingLine("T", f));
    EXPECT_EQ(told, c.told) << c.text;
    EXPECT_EQ(HasProblem(reader.Findings()),
              std::any_of(c.told.begin(), c.told.end(),
                          [](const std::string& t) { return t.find(": note: ") == std::string::npos; }))
        << c.text;
  }

  // More than 32 description lines: the lines left out are told where they begin.
  std::string longRecord = head + "A\r\nB\r\n1\r\n";
  for (int i = 1; i <= 34; ++i) longRecord += "Line\r\n";
  ImportTextReader reader(longRecord + "@\r\n");
  ArticleRecord r;
  while (reader.Next(r)) {
  }
  std::vector<std::string> told;
  for (const ImportFinding& f : reader.Findings()) told.push_back(FindingLine("T", f));
  EXPECT_EQ(told, (std::vector<std::string>{
                      "T:1: note: the record has 32 description lines: the MEMO listing shows its first 12",
                      "T:37: the record has more than 32 description lines: 2 lines from here on were left out"}));
}

TEST(FitNumber, FewerDecimalsWhereOnlyThatFitsElseTheFieldsRightmostPlaces) {
  struct Case {
    double value;
    int length, decimals;
    const char* text;
    int shownDecimals;
    bool fits;
  } cases[] = {
      {17.5, 5, 2, "17.50", 2, true},    {-1, 3, 0, " -1", 0, true},
      {100, 5, 2, "100.0", 1, true},     {12345, 5, 2, "12345", 0, true},
      {123456, 5, 2, "56.00", 2, false}, {-100, 3, 0, "100", 0, false},
      {999.99, 5, 2, "1000", 0, true},   {0.125, 12, 2, "        0.13", 2, true},
  };
  for (const Case& c : cases) {
    StoredNumber n = FitNumber(c.value, c.length, c.decimals);
    EXPECT_EQ(n.text, std::string(c.length - std::string(c.text).size(), ' ') + c.text) << c.value;
    EXPECT_EQ(n.decimals, c.shownDecimals) << c.value;
    EXPECT_EQ(n.fits, c.fits) << c.value;
  }
}

TEST(ImportTextReader, ChunkBoundariesDoNotMatter) {
  std::string text =
      "@TAX=5\r\nA\r\nB\r\n1\r\nOne\rTwo\n@\r\nC\r\nD\r\n2\r\n@\r\n\x1A"
      "junk";
  std::size_t at = 0;
  ImportTextReader reader([&](char* buffer, std::size_t size) -> std::size_t {
    if (at >= text.size() || size == 0) return 0;
    buffer[0] = text[at++];
    return 1;
  });
  std::vector<ArticleRecord> byByte;
  ArticleRecord r;
  while (reader.Next(r)) byByte.push_back(r);
  auto whole = ReadAll(text);
  ASSERT_EQ(byByte.size(), whole.size());
  ASSERT_EQ(byByte.size(), 2u);
  EXPECT_EQ(byByte[0].description, whole[0].description);
  EXPECT_EQ(byByte[0].description, (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(byByte[1].recType, "C");
}

TEST(ImportTextReader, RecordsPastThirtyFivePlainLinesAreCutNotMixed) {
  std::string text = "A\r\nItem\r\n1.00\r\n";
  for (int i = 1; i <= 40; ++i) text += "Line " + std::to_string(i) + "\r\n";
  text += "@STORAGE=9\r\n@\r\nNext\r\nNext item\r\n2.00\r\nOwn line\r\n@\r\n";
  ImportTextReader reader(text);
  ArticleRecord first, second;
  ASSERT_TRUE(reader.Next(first));
  ASSERT_TRUE(reader.Next(second));
  ArticleRecord none;
  EXPECT_FALSE(reader.Next(none));
  ASSERT_EQ(first.description.size(), 32u);
  EXPECT_EQ(first.description.back(), "Line 32");
  EXPECT_EQ(first.storage, 9);  // its keys after the cut still count
  EXPECT_EQ(second.recType, "Next");
  EXPECT_EQ(second.description, std::vector<std::string>{"Own line"});
  EXPECT_EQ(reader.CutRecords(), 1u);

  // Exactly 32 description lines is no cut.
  std::string full = "A\r\nItem\r\n1.00\r\n";
  for (int i = 1; i <= 32; ++i) full += "L\r\n";
  full += "@\r\n";
  ImportTextReader fullReader(full);
  ASSERT_TRUE(fullReader.Next(first));
  EXPECT_EQ(first.description.size(), 32u);
  EXPECT_EQ(fullReader.CutRecords(), 0u);
}

TEST(ImportTextWriter, WritesLinesWithCrLfAndLeavesOutAbsentValues) {
  test::TempDir dir;
  {
    AtomicFile out(dir.File("OUT.CVT"));
    ImportTextWriter writer(out);
    writer.Key("NO_TAX");
    writer.NumberKey("TAX=", 17.5, 2);
    writer.NumberKey("WARRANTY=", 12, 0);
    writer.Line("Plain");
    ArticleRecord r;
    r.storage = 40;
    r.transfer[2] = 0;
    r.buyPrice[0] = 10;
    r.articleNo = "FD-10       ";
    r.gifName = "            ";
    writer.RecordKeys(r);
    writer.EndLine();
    EXPECT_EQ(writer.LinesWritten(), 9u);
    ASSERT_EQ(out.Commit(), 0);
  }
  EXPECT_EQ(test::ReadFile(dir.File("OUT.CVT")),
            "@NO_TAX\r\n@TAX=17.50\r\n@WARRANTY=12\r\nPlain\r\n@STORAGE=40\r\n@TRANSFER3=0.00\r\n"
            "@BUY_PRICE1=10.00\r\n@ARTICLENO=FD-10\r\n@\r\n");
}

}  // namespace
}  // namespace kade
