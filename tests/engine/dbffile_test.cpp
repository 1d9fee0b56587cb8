// The table file: what DbfCreator writes, appending and rewriting records byte for byte,
// the moves of GoTo, field access by name and number, damaged and foreign tables, locks,
// and two processes appending at once.
#include "engine/dbffile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "engine/convert.h"
#include "engine/dates.h"
#include "engine/engine_errors.h"
#include "tests/engine/dbf_fixtures.h"

namespace kade {
namespace {

using test::CreateTable;
using test::ErrorReport;
using test::Le16At;
using test::Le32At;
using test::ReadFile;
using test::RecordingTable;
using test::RunErrorOf;
using test::WriteFile;

// Gives every test a folder of its own as the current one, so tables can be named without a path.
// Bytes reads the file anew on each call, so expectations see what is on disk and not what a table
// object holds in memory.
class DbfFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.ChangeInto(); }
  std::string Bytes(const std::string& name) { return ReadFile(dir.File(name)); }
  test::TempDir dir;
};

// ---- DbfCreator -----------------------------------------------------------------------------

TEST_F(DbfFileTest, CreatorWritesCharacterAndMemoTable) {
  CreateTable("arts", {{"name", 'C', 10, 0}, {"text", 'm', 99, 3}});
  std::string t = Bytes("ARTS.DBF");
  // 32 bytes of header, two descriptors of 32, the terminator 0x0D and the end-of-file byte 0x1A
  // make 98. The header length checked below is 97, as it doesn't count the last byte.
  ASSERT_EQ(t.size(), 98u);
  EXPECT_EQ(uint8_t(t[0]), 0x83);
  EXPECT_EQ(t.substr(1, 3), test::TodayHeaderDate());
  EXPECT_EQ(Le32At(t, 4), 0u);
  EXPECT_EQ(Le16At(t, 8), 97u);
  // One byte for the deletion flag, 10 for NAME and 10 for TEXT, whose requested length of 99 was
  // not taken.
  EXPECT_EQ(Le16At(t, 10), 21u);
  EXPECT_EQ(t.substr(12, 20), std::string(20, '\0'));
  // The explicit length keeps the zero bytes; without it the string would end at the first one.
  // The lower-case name given to CreateTable must come out in upper case.
  EXPECT_EQ(t.substr(32, 11), std::string("NAME\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(t[43], 'C');
  EXPECT_EQ(uint8_t(t[48]), 10);
  EXPECT_EQ(t.substr(64, 11), std::string("TEXT\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(t[75], 'M');
  EXPECT_EQ(uint8_t(t[80]), 10);  // M forces length 10 and no decimals
  EXPECT_EQ(uint8_t(t[81]), 0);
  EXPECT_EQ(t.substr(96), "\x0D\x1A");

  std::string m = Bytes("ARTS.DBT");
  // One 512-byte header block and an end-of-file byte. The next free block is therefore 1, the
  // first after the header.
  ASSERT_EQ(m.size(), 513u);
  EXPECT_EQ(Le32At(m, 0), 1u);
  EXPECT_EQ(m.substr(8, 8), std::string("ARTS\0\0\0\0", 8));
  EXPECT_EQ(m.substr(16, 496), std::string(496, '\0'));
  EXPECT_EQ(m[512], '\x1A');
}

TEST_F(DbfFileTest, CreatorForcesLengthsAndWritesPlainTableWithoutMemo) {
  // The extension stays in the file name, giving PLAIN.TMP.DBF, but not in the base name.
  DbfCreator creator("plain.tmp");
  creator.AddField("when", 'D', 3, 2);
  creator.AddField("ok", 'L', 9, 0);
  creator.AddField("price", 'N', 9, 2);
  EXPECT_EQ(creator.BaseName(), "PLAIN");
  // The flag byte plus the forced lengths: D becomes 8 and L becomes 1 whatever was asked, while N
  // keeps its 9.
  EXPECT_EQ(creator.RecordLength(), 1 + 8 + 1 + 9);
  creator.Done();
  std::string t = Bytes("PLAIN.TMP.DBF");
  EXPECT_EQ(uint8_t(t[0]), 0x03);
  // Descriptors start at 32, 64 and 96; within each, byte 16 is the length and byte 17 the
  // decimals.
  EXPECT_EQ(uint8_t(t[32 + 16]), 8);
  EXPECT_EQ(uint8_t(t[32 + 17]), 0);
  EXPECT_EQ(uint8_t(t[64 + 16]), 1);
  EXPECT_EQ(uint8_t(t[96 + 16]), 9);
  EXPECT_EQ(uint8_t(t[96 + 17]), 2);
  EXPECT_FALSE(test::Exists(dir.File("PLAIN.TMP.DBT")));
}

TEST_F(DbfFileTest, CreatorBaseNameComesFromTheFilePart) {
  // Drive, folder and extension are dropped, the rest is put in upper case and cut to eight
  // characters: averylongname becomes AVERYLON.
  EXPECT_EQ(DbfCreator("c:\\door\\dbf001").BaseName(), "DBF001");
  EXPECT_EQ(DbfCreator("x:averylongname.dbf").BaseName(), "AVERYLON");
  DbfCreator renamed("TMP1");
  // Changes the name stored in the memo header but not the file names, which still come from TMP1.
  renamed.SetBaseName("dbf002");
  renamed.AddField("A", 'M', 0, 0);
  renamed.Done();
  EXPECT_EQ(Bytes("TMP1.DBT").substr(8, 8), std::string("DBF002\0\0", 8));
}

// ---- Appending and rewriting ----------------------------------------------------------------

TEST_F(DbfFileTest, FirstAppendLandsAtHeaderEndFollowedByEndOfFile) {
  CreateTable("T", {{"NAME", 'C', 10, 0}, {"TEXT", 'M', 10, 0}});
  std::string before = Bytes("T.DBF");
  {
    // The inner scope ends the table's life before the file is read back, so its bytes are final.
    DbfFile table("T");
    table.Open();
    table.BlankRecord();
    table.PutText("NAME", "Widget");
    table.AppendRecord();
    EXPECT_EQ(table.CurrentRecord(), 1);
    EXPECT_EQ(table.RecordCount(), 1);
  }
  std::string t = Bytes("T.DBF");
  ASSERT_EQ(t.size(), 97u + 21u + 1u);
  // A blank flag, the name padded to 10, and ten blanks for the memo field that was never set.
  EXPECT_EQ(t.substr(97, 21), " Widget              ");
  EXPECT_EQ(t[118], '\x1A');
  EXPECT_EQ(Le32At(t, 4), 1u);
  EXPECT_EQ(t.substr(1, 3), test::TodayHeaderDate());
  // Bytes 8 to 96, the rest of the 97-byte header, must survive an append unchanged.
  EXPECT_EQ(t.substr(8, 89), before.substr(8, 89));  // only version, date and count change
}

TEST_F(DbfFileTest, AppendOverwritesTrailingEndOfFileAndWorksWithoutOne) {
  CreateTable("T", {{"A", 'C', 3, 0}});
  DbfFile table("T");
  table.Open();
  test::AppendTexts(table, "A", {"one", "two"});
  table.Close();
  std::string t = Bytes("T.DBF");
  // With one field the header is 32 + 32 + 1 = 65 bytes and a record is 4. The second record
  // starts where the first append had put its end-of-file byte, so a single 0x1A remains at the
  // end.
  EXPECT_EQ(t.substr(65), " one two\x1A");
  // A table whose writer left no end-of-file byte gets the record at the very end.
  WriteFile(dir.File("T.DBF"), t.substr(0, t.size() - 1));
  DbfFile again("T");
  again.Open();
  again.BlankRecord();
  again.PutText("A", "3");
  again.AppendRecord();
  again.Close();
  // Had the append stepped back one byte without checking for 0x1A, the o of "two" would be lost.
  EXPECT_EQ(Bytes("T.DBF").substr(65), " one two 3  \x1A");
}

TEST_F(DbfFileTest, WriteRecordRewritesInPlaceAndAppendsBeyondTheCount) {
  CreateTable("T", {{"A", 'C', 3, 0}});
  DbfFile table("T");
  table.Open();
  test::AppendTexts(table, "A", {"one", "two"});
  table.GoTo(1);
  table.PutText("A", "uno");
  // Writes the buffer back over the current record. DeleteRecord then changes the flag of that
  // record on disk to an asterisk, with no separate save.
  table.SaveRecord();
  table.DeleteRecord();
  EXPECT_TRUE(table.Deleted());
  table.GoTo(2);
  // Recalling a record that isn't deleted leaves its flag blank and is no error.
  table.RecallRecord();
  // The buffer still holds " two" from record 2, so the appended record 3 is a copy of it, and the
  // table stands on 3 rather than on 7.
  table.WriteRecord(7);  // not a record: appended
  EXPECT_EQ(table.CurrentRecord(), 3);
  table.Close();
  EXPECT_EQ(Bytes("T.DBF").substr(65), "*uno two two\x1A");
  EXPECT_EQ(Le32At(Bytes("T.DBF"), 4), 3u);
}

TEST_F(DbfFileTest, CloseWritesAPendingHeaderAndCommitWritesItAtOnce) {
  CreateTable("T", {{"A", 'C', 3, 0}});
  // Two records that the header does not count yet, as another writer may leave them.
  std::string t = Bytes("T.DBF");
  // The header keeps a count of 0 while two whole 4-byte records follow it. GoTo must still reach
  // record 1, so the count in the header can't be what decides which records exist.
  WriteFile(dir.File("T.DBF"), t.substr(0, 65) + " aaa bbb\x1A");
  {
    DbfFile table("T");
    table.Open();
    table.GoTo(1);
    // Rewriting a record marks the table as changed but leaves the header on disk alone, as the
    // count of 0 below shows; Commit then writes the count of 2.
    table.SaveRecord();
    EXPECT_EQ(table.State(), kDbfChanged);
    EXPECT_EQ(Le32At(Bytes("T.DBF"), 4), 0u);
    table.Commit();
    EXPECT_EQ(table.State(), kDbfOpen);
    EXPECT_EQ(Le32At(Bytes("T.DBF"), 4), 2u);
    // Makes the header pending once more, so that the end of the scope has to deal with a changed
    // table.
    table.SaveRecord();
  }
  EXPECT_EQ(Le32At(Bytes("T.DBF"), 4), 2u);
}

// ---- GoTo ---------------------------------------------------------------------------------

class GoToTest : public DbfFileTest {
 protected:
  void SetUp() override {
    // The base class must change into the folder first, or the table would be created elsewhere.
    DbfFileTest::SetUp();
    CreateTable("T", {{"A", 'C', 1, 0}});
    DbfFile table("T");
    table.Open();
    test::AppendTexts(table, "A", {"a", "b", "c"});
  }
};

TEST_F(GoToTest, MovesAndTheirEdges) {
  DbfFile table("T");
  table.Open();
  // GoTo takes either a record number or one of the kMove constants, and returns the record it
  // ends on.
  EXPECT_EQ(table.GoTo(kMoveFirst), 1);
  EXPECT_EQ(table.GoTo(kMoveNext), 2);
  EXPECT_EQ(table.GoTo(kMoveLast), 3);
  EXPECT_EQ(table.GoTo(kMovePrevious), 2);
  EXPECT_EQ(table.GetText("A"), "b");

  table.GoTo(1);
  // Moving before the first record stays on it and reports the edge through AtStart alone; the
  // buffer still holds the first record.
  EXPECT_EQ(table.GoTo(kMovePrevious), 1);
  EXPECT_TRUE(table.AtStart());
  EXPECT_FALSE(table.AtEnd());
  EXPECT_EQ(table.GetText("A"), "a");

  table.GoTo(3);
  // Moving past the last record likewise stays on 3, so a loop has to test AtEnd and not the
  // returned number.
  EXPECT_EQ(table.GoTo(kMoveNext), 3);
  EXPECT_TRUE(table.AtEnd());
  EXPECT_EQ(table.GetText("A"), "c");  // the short read past the end spoils nothing
  EXPECT_FALSE(table.Deleted());

  // A number past the end lands on the last record with AtEnd set, while zero and negative numbers
  // that are no move constant raise an error.
  EXPECT_EQ(table.GoTo(9), 3);
  EXPECT_TRUE(table.AtEnd());
  EXPECT_EQ(RunErrorOf([&] { table.GoTo(0); }), ErrorReport(kErrBadRecordNumber, kCtxGoTo));
  EXPECT_EQ(RunErrorOf([&] { table.GoTo(-5); }), ErrorReport(kErrBadRecordNumber, kCtxGoTo));
}

TEST_F(GoToTest, RecordsAppendedByAnotherWriterAreRead) {
  DbfFile reader("T");
  reader.Open();
  reader.GoTo(3);
  {
    DbfFile writer("T");
    writer.Open();
    writer.BlankRecord();
    writer.PutText("A", "d");
    writer.AppendRecord();
  }
  // The reader keeps the count it knew, although the file already has four records. Moving next
  // still finds the fourth, and moving last brings the count up to date.
  EXPECT_EQ(reader.RecordCount(), 3);
  EXPECT_EQ(reader.GoTo(kMoveNext), 4);  // next reads without looking at the count
  EXPECT_EQ(reader.GetText("A"), "d");
  EXPECT_EQ(reader.GoTo(kMoveLast), 4);
  EXPECT_EQ(reader.RecordCount(), 4);
}

TEST_F(DbfFileTest, EmptyTableSetsBothFlags) {
  CreateTable("E", {{"A", 'C', 1, 0}});
  DbfFile table("E");
  table.Open();
  // Without records there is nothing to stand on, so a move and a plain record number alike give 0
  // with both flags set.
  for (int32_t move : {kMoveFirst, kMoveLast, kMoveNext, 1}) {
    EXPECT_EQ(table.GoTo(move), 0);
    EXPECT_TRUE(table.AtEnd());
    EXPECT_TRUE(table.AtStart());
  }
}

// ---- Fields -------------------------------------------------------------------------------

class FieldTest : public DbfFileTest {
 protected:
  void SetUp() override {
    DbfFileTest::SetUp();
    // The tests below use the field numbers of this list, counted from 1: CH 1, NUM 2, PRICE 3,
    // DAY 4, OK 5, NOTE 6, ELEVENCHARS 7, RATE 8.
    CreateTable("F", {{"CH", 'C', 5, 0},
                      {"NUM", 'N', 5, 0},
                      {"PRICE", 'N', 8, 2},
                      {"DAY", 'D', 8, 0},
                      {"OK", 'L', 1, 0},
                      {"NOTE", 'M', 10, 0},
                      {"ELEVENCHARS", 'C', 2, 0},
                      {"RATE", 'F', 6, 1}});
  }
};

TEST_F(FieldTest, TextAlignsByType) {
  DbfFile t("F");
  t.Open();
  t.BlankRecord();
  // Numeric fields are filled from the right and character fields from the left, and field names
  // are found in either case.
  t.PutText("num", "ABC");
  t.PutText("ch", "ABC");
  EXPECT_EQ(t.GetText("NUM"), "  ABC");
  EXPECT_EQ(t.GetText("CH"), "ABC  ");
  t.PutText("CH", "ABCDEFG");
  EXPECT_EQ(t.GetText("CH"), "ABCDE");
  // Text too long for its field loses the end opposite its alignment: NUM keeps the last five
  // characters, 34567, where CH kept the first five, ABCDE.
  t.PutTextN(2, "1234567");
  EXPECT_EQ(t.GetTextN(2), "34567");
  t.PutText("nosuch", "x");  // silently nothing
  EXPECT_EQ(t.GetText("nosuch"), "");
  // Numbers outside 1 to 8 give an empty text rather than an error.
  EXPECT_EQ(t.GetTextN(0), "");
  EXPECT_EQ(t.GetTextN(9), "");
  // The buffer is one byte longer than the record and holds the end-of-file byte there, which the
  // overlong puts above must not have touched.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.RecordBuffer()), t.RecordLength() + 1u).back(), '\x1A');
}

TEST_F(FieldTest, TypedValuesRoundTrip) {
  DbfFile t("F");
  t.Open();
  t.BlankRecord();
  t.PutNumber("PRICE", 12.5);
  EXPECT_EQ(t.GetText("PRICE"), "   12.50");
  EXPECT_DOUBLE_EQ(t.GetNumber("PRICE"), 12.5);
  // With one decimal, -3.25 is stored as -3.3: the half is rounded away from zero.
  t.PutNumber("RATE", -3.25);
  EXPECT_DOUBLE_EQ(t.GetNumber("rate"), -3.3);
  // The arguments are month, day, year, so this is 2 January 1995.
  DayNumber day = DateToJulian(1, 2, 1995);
  t.PutDate("DAY", day);
  EXPECT_EQ(t.GetText("DAY"), "19950102");
  EXPECT_EQ(t.GetDate("DAY"), day);
  // Day number 0 stands for no date. It is stored as eight zeros, not as blanks, and reads back as
  // 0.
  t.PutDateN(4, 0);
  EXPECT_EQ(t.GetTextN(4), "00000000");
  EXPECT_EQ(t.GetDateN(4), 0);
  t.PutLogical("OK", true);
  EXPECT_EQ(t.GetText("OK"), "T");
  EXPECT_TRUE(t.GetLogicalN(5));
  t.PutLogicalN(5, false);
  EXPECT_FALSE(t.GetLogical("OK"));
}

TEST_F(FieldTest, DisplayTexts) {
  DbfFile t("F");
  t.Open();
  t.BlankRecord();
  // Each case puts a raw text and reads its display form. Dates that are blank or unreadable show
  // as zeros, a memo shows in capitals only when its block number isn't zero, and y or n become T
  // or F.
  struct Case {
    const char* field;
    const char* stored;
    const char* display;
  } cases[] = {
      {"DAY", "", "00/00/00"},
      {"DAY", "19950102", "01/02/95"},
      {"DAY", "garbage!", "00/00/00"},
      {"NOTE", "", "---memo---"},
      {"NOTE", "0", "---memo---"},
      {"NOTE", "12", "---MEMO---"},
      {"OK", "y", "T"},
      {"OK", "n", "F"},
      {"NUM", "42", "42"},
      {"CH", " ab", " ab"},
      {"RATE", "1.5", "1.5"},
  };
  for (const Case& c : cases) {
    t.PutText(c.field, c.stored);
    // Padding goes on the side where the field was filled: NUM holds "   42" and shows 42, while
    // CH keeps its leading blank and loses the trailing ones.
    EXPECT_EQ(t.GetDisplay(c.field), c.display) << c.field << " holding " << c.stored;
  }
  t.PutDisplay("DAY", "12/31/1999");
  EXPECT_EQ(t.GetText("DAY"), "19991231");
  // Month 13 is no date, so the field becomes blank, unlike PutDate with 0, which writes zeros.
  t.PutDisplayN(4, "13/45/99");
  EXPECT_EQ(t.GetTextN(4), "        ");
  t.PutDisplay("CH", "x");
  EXPECT_EQ(t.GetDisplayN(1), "x");
}

TEST_F(FieldTest, NamesTypesAndLookUpRules) {
  DbfFile t("F");
  // The table isn't opened here: the constructor alone reads the structure, and field lookups need
  // no more.
  EXPECT_EQ(t.FieldCount(), 8);
  EXPECT_EQ(t.FieldName(7), "ELEVENCHAR");
  // Look-up ignores case and trailing blanks but compares all eleven characters, whereas FieldName
  // returns ten. For a name this long the result of FieldName therefore doesn't find the field
  // again.
  ASSERT_NE(t.FieldByName("elevenchars  "), nullptr);
  EXPECT_EQ(t.FieldByName("ELEVENCHARS")->number, 7);
  EXPECT_EQ(t.FieldByName("ELEVENCHAR"), nullptr);
  EXPECT_EQ(t.LastField(), t.Field(7));
  EXPECT_EQ(t.FieldType(3), 'N');
  EXPECT_EQ(t.FieldLength(3), 8);
  EXPECT_EQ(t.FieldDecimals(3), 2);
  // Queries about fields outside the range answer with zero or an empty name instead of raising an
  // error.
  EXPECT_EQ(t.FieldType(0), '\0');
  EXPECT_EQ(t.FieldLength(9), 0);
  EXPECT_EQ(t.FieldName(9), "");
  // Offsets count the flag byte: 1 for the flag plus 5 for CH puts NUM at 6.
  EXPECT_EQ(t.Field(2)->offset, 6);
  EXPECT_EQ(RunErrorOf([&] { t.GetNumber("nosuch"); }), ErrorReport(kErrNoSuchField, kCtxField));
  EXPECT_EQ(RunErrorOf([&] { t.GetDate("CH"); }), ErrorReport(kErrWrongFieldType, kCtxField));
  EXPECT_EQ(RunErrorOf([&] { t.PutLogical("NUM", true); }), ErrorReport(kErrWrongFieldType, kCtxField));
  EXPECT_EQ(RunErrorOf([&] { t.GetNumber("RATE"); }), ErrorReport(0, 0));  // F is numeric too
}

TEST_F(FieldTest, WrongTypeIsReportedAndTheAccessGoesAhead) {
  // RecordingTable collects the errors in a list instead of letting them end the call, which shows
  // what happens after a report: 7 is still written, right-aligned over the five characters of CH,
  // and an unknown field reads as 0.
  RecordingTable t("F");
  t.Open();
  t.BlankRecord();
  t.PutNumber("CH", 7);
  EXPECT_EQ(t.GetText("CH"), "    7");
  EXPECT_DOUBLE_EQ(t.GetNumber("nosuch"), 0);
  EXPECT_EQ(t.errors, (std::vector<ErrorReport>{{kErrWrongFieldType, kCtxField}, {kErrNoSuchField, kCtxField}}));
}

// ---- Damaged and foreign tables -------------------------------------------------------------

TEST_F(DbfFileTest, DamagedTablesAreRefusedWithTheirCodes) {
  // A sound table of 97 header bytes and one 6-byte record, from which the cases below are cut or
  // patched: bytes 8 and 9 hold the header length, 10 and 11 the record length, and byte 48 the
  // length of the first field.
  std::string good = test::HeaderBytes(0x03, 1, {{"A", 'C', 3, 0}, {"B", 'N', 2, 0}}) + " abc12\x1A";
  struct Case {
    const char* what;
    std::string bytes;
    uint16_t code;
  } cases[] = {
      {"missing", "", dos::kFileNotFound},
      {"empty file", std::string(), kErrNotATable},
      {"version byte", "\x30" + good.substr(1), kErrNotATable},
      {"short header", good.substr(0, 20), kErrBadHeader},
      {"header length 32", good.substr(0, 8) + test::Le16(32) + good.substr(10), kErrBadHeader},
      {"header length beyond the file", good.substr(0, 8) + test::Le16(4000) + good.substr(10), kErrBadHeader},
      {"descriptors cut", good.substr(0, 50), kErrBadHeader},
      {"record length 0", good.substr(0, 10) + test::Le16(0) + good.substr(12), kErrBadRecordLength},
      {"record length not the sum", good.substr(0, 10) + test::Le16(7) + good.substr(12), kErrBadRecordLength},
      {"field length 0", good.substr(0, 48) + std::string(1, '\0') + good.substr(49), kErrZeroLengthField},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty file and a missing one have the same empty bytes here, so the label decides whether
    // a file is written at all.
    if (std::string(c.what) != "missing") WriteFile(dir.File("BAD.DBF"), c.bytes);
    RecordingTable t(std::string(c.what) == "missing" ? "NOSUCH" : "BAD");
    // Checked before the calls below, so this shows that the constructor itself reports the
    // damage, and exactly once.
    EXPECT_EQ(t.errors, (std::vector<ErrorReport>{{c.code, kCtxTableOpen}}));
    EXPECT_EQ(t.State(), kDbfNoFile);
    EXPECT_EQ(t.Version(), 0);
    // Nothing a user does with the refused table may crash.
    t.Open();
    t.GoTo(kMoveFirst);
    EXPECT_TRUE(t.AtEnd());
    t.SkipRecords(3);
    t.BlankRecord();
    t.PutText("A", "x");
    t.AppendRecord();
    t.SaveRecord();
    EXPECT_EQ(t.GetText("A"), "");
    EXPECT_EQ(t.GetDisplayN(1), "");
    EXPECT_EQ(t.RecordBuffer(), nullptr);
  }
  // BAD.DBF still holds the last case of the loop, the zero field length; a plain DbfFile must
  // raise the same code that RecordingTable noted.
  EXPECT_EQ(RunErrorOf([] { DbfFile t("BAD"); }), ErrorReport(kErrZeroLengthField, kCtxTableOpen));
}

TEST_F(DbfFileTest, TablesOfOtherWritersRead) {
  // Offsets in descriptor bytes 12..15, the year as year mod 100, room after the
  // terminator, a number written left-aligned, lower case of the file name.
  std::string h = test::HeaderBytes(0x03, 2, {{"A", 'C', 3, 0}, {"N", 'N', 3, 0}}, 0x7F);
  h[1] = 26;
  // The header length grows from 97 to 129 and 32 zero bytes follow the terminator, so records
  // must be located by the stored length and not by the number of fields.
  std::string padded = h.substr(0, 8) + test::Le16(97 + 32) + h.substr(10) + std::string(32, '\0');
  // Two records of 7 bytes: the first has its number left-aligned as "42 ", the second is flagged
  // as deleted and has it right-aligned.
  WriteFile(dir.File("other.dbf"), padded + " abc42 *xyz  7\x1A");
  DbfFile t("OTHER");
  ASSERT_EQ(t.State(), kDbfClosed);
  EXPECT_EQ(t.FieldCount(), 2);
  EXPECT_EQ(t.HeaderLength(), 129);
  t.Open();
  EXPECT_EQ(t.RecordCount(), 2);
  // Leading and trailing blanks around the digits must make no difference to the value.
  t.GoTo(1);
  EXPECT_DOUBLE_EQ(t.GetNumber("N"), 42);
  t.GoTo(2);
  EXPECT_EQ(t.GetText("A"), "xyz");
  EXPECT_DOUBLE_EQ(t.GetNumber("N"), 7);
  EXPECT_TRUE(t.Deleted());
}

TEST_F(DbfFileTest, FlaggedMemoVersionIsAcceptedAsHavingAMemo) {
  // The file has just a header and no memo file beside it; the checks need neither, as the table
  // is constructed but not opened.
  WriteFile(dir.File("FOX.DBF"), test::HeaderBytes(0xF5, 0, {{"M", 'M', 10, 0}}) + "\x1A");
  DbfFile t("FOX");
  EXPECT_EQ(t.Version(), 0xF5);
  EXPECT_TRUE(t.HasMemo());
}

// ---- Locks -------------------------------------------------------------------------------

TEST_F(DbfFileTest, LockRegionsAndTheirNesting) {
  CreateTable("T", {{"A", 'C', 3, 0}});
  DbfFile t("T");
  t.Open();
  ASSERT_TRUE(t.Shared());
  EXPECT_TRUE(t.LockFile());
  EXPECT_TRUE(t.FileLocked());
  // Locks lie at offsets from kLockBase up rather than on the data bytes themselves, and the
  // whole-file lock covers the region where record locks would fall.
  EXPECT_EQ(t.LockOffset(), kLockBase);
  EXPECT_EQ(t.LockLength(), kLockBase - 1);
  EXPECT_TRUE(t.LockRecord());  // inside the whole-file lock: counted only
  EXPECT_EQ(t.LockCount(), 2);
  // Locks nest by count, so the first release merely drops the count to 1 and the region stays
  // held until the second.
  t.ReleaseLock();
  EXPECT_TRUE(t.RegionLocked());
  t.ReleaseLock();
  EXPECT_FALSE(t.RegionLocked());
  EXPECT_FALSE(t.FileLocked());
  EXPECT_EQ(t.LockCount(), 0);

  EXPECT_TRUE(t.LockAppend());
  // The file is 65 header bytes and one end-of-file byte, 66 in all; the length is a 4-byte record
  // plus the new end-of-file byte.
  EXPECT_EQ(t.LockOffset(), kLockBase + 66);  // file size + base
  EXPECT_EQ(t.LockLength(), 5u);              // record length + 1
  t.ReleaseLock();
}

TEST_F(DbfFileTest, LocksHeldByAnotherProgramStopWritersAfterTheRetries) {
  CreateTable("T", {{"A", 'C', 3, 0}});
  {
    DbfFile seed("T");
    seed.Open();
    // After one record the file has 65 + 4 + 1 = 70 bytes, from which the offsets in the cases
    // follow: record 1 lies at 65 and an append locks from 70. The header lock takes bytes 0 to 7
    // without the base.
    seed.BlankRecord();
    seed.AppendRecord();
  }
  std::string before = ReadFile(dir.File("T.DBF"));
  struct Case {
    const char* what;
    uint32_t offset, length;
    uint16_t context;
  } cases[] = {
      {"record", kLockBase + 65, 4, kCtxRecordLock},
      {"append", kLockBase + 70, 5, kCtxAppendLock},
      {"header", 0, 8, kCtxHeaderLock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int other = 0;
    ASSERT_EQ(dos::Open(dir.File("T.DBF"), 66, other), 0);
    // The second handle holds exactly the region that the operation under test needs, so that
    // operation has to give up with an access error.
    ASSERT_EQ(dos::LockRegion(other, c.offset, c.length), 0);
    RecordingTable t("T");
    t.Open();
    t.GoTo(1);
    if (c.context == kCtxRecordLock) t.SaveRecord();
    if (c.context == kCtxAppendLock) t.AppendRecord();
    if (c.context == kCtxHeaderLock) t.UpdateHeader();
    EXPECT_EQ(t.errors, (std::vector<ErrorReport>{{dos::kAccessDenied, c.context}}));
    // A refused append must not move the table off the record it stood on.
    EXPECT_EQ(t.CurrentRecord(), 1);
    dos::Close(other);
  }
  // None of the three refused operations may have changed a byte, header included.
  EXPECT_EQ(ReadFile(dir.File("T.DBF")), before);
}

// Two processes append 1,000 records each, with a memo each, through the locks.
TEST_F(DbfFileTest, TwoProcessesAppendingAtOnceKeepEveryRecord) {
  CreateTable("T", {{"WHO", 'C', 12, 0}, {"TEXT", 'M', 10, 0}});
  constexpr int kEach = 1000;
  // Both writers wait at a closed pipe, so they start together.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      // A pipe reports its end once no write end is open, so each child has to close its own copy
      // or its read below would never return.
      close(start[1]);
      char go;
      [[maybe_unused]] ssize_t n = read(start[0], &go, 1);
      int code = 0;
      try {
        // Built after the fork, so each process opens the files itself and has its own handles and
        // locks. The table also goes out of scope before _exit, which runs no destructors.
        DbfTable t("T");
        t.Open();
        for (int i = 0; i < kEach; ++i) {
          std::string who = std::to_string(p) + "-" + std::to_string(i);
          t.BlankRecord();
          t.PutText("WHO", who);
          t.PutMemoLine(0, "memo of " + who);
          // Same order as for any record with a memo: save the memo, append the record that refers
          // to it, then clear the lines for the next round.
          t.SaveMemo("TEXT");
          t.AppendRecord();
          t.ClearMemo();
        }
      } catch (const RunError& e) {
        std::fprintf(stderr, "writer %d: %s at %u\n", p, e.what(), e.offset());
        code = 1;
      } catch (...) {
        code = 1;
      }
      // _exit keeps the child from returning into the test, where it would run the parent's checks
      // and remove the folder both writers use.
      _exit(code);
    }
  }
  close(start[0]);
  // Closing the last write end lets both reads return at once, which releases the writers.
  close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  std::string t = ReadFile(dir.File("T.DBF"));
  // A record is 1 + 12 + 10 = 23 bytes, so the file is 97 + 2000 * 23 + 1 = 46098. A lost or
  // overwritten append would leave it shorter.
  ASSERT_EQ(t.size(), 97u + 2 * kEach * 23u + 1u);
  EXPECT_EQ(Le32At(t, 4), 2u * kEach);
  EXPECT_EQ(t.back(), '\x1A');
  // A set keeps repeated names once, so 2000 entries in the end mean that no record was lost or
  // written over by a copy of another.
  std::set<std::string> seen;
  int switches = 0;
  char last = 0;
  DbfTable table("T");
  table.Open();
  for (table.GoTo(kMoveFirst); !table.AtEnd(); table.SkipRecords(1)) {
    ASSERT_FALSE(table.Deleted());
    std::string who = TrimTrailing(table.GetText("WHO"));
    table.LoadMemo("TEXT");
    ASSERT_EQ(table.MemoLineCount(), 1) << who;
    // Each memo must name its own record, which fails if both writers were given the same memo
    // blocks.
    EXPECT_EQ(table.MemoLine(1), "memo of " + who);
    seen.insert(who);
    // Counts how often the writer changes from one record to the next. It is recorded and not
    // checked, since the mixing depends on how the system schedules the processes.
    if (last != 0 && who[0] != last) ++switches;
    last = who[0];
  }
  RecordProperty("writer_switches", switches);
  EXPECT_EQ(seen.size(), 2u * kEach);
  // Looks by name for the last record of writer 0 and the first of writer 1.
  EXPECT_EQ(seen.count("0-999") + seen.count("1-0"), 2u);
}

}  // namespace
}  // namespace kade
